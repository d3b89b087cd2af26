// The engine's dealings with the serial port: polling reads with a counted time-out, the wait
// for one of a set of bytes, and the abort sequence. Every poll first lets the window system
// handle one pending event, so the caller's windows stay alive during a transfer.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace korvane {

// Consecutive polls that bring no byte before a read gives up.
constexpr int32_t kReadPatience = 20000;
// How long a poll that found nothing waits for input (it wakes at once when a byte arrives),
// so that kReadPatience empty polls last about ten seconds.
constexpr int32_t kIdlePollMicroseconds = 500;

// A set of awaited bytes.
class ByteSet {
 public:
  constexpr ByteSet(std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) bits_[b >> 6] |= uint64_t{1} << (b & 63);
  }
  constexpr bool Contains(uint8_t b) const { return (bits_[b >> 6] >> (b & 63)) & 1; }

 private:
  uint64_t bits_[4] = {0, 0, 0, 0};
};

// Lets the window system handle pending events (through the platform's pump hook).
void PumpMessages();

// Decreases the counter by one and returns the new value.
int32_t CountDown(int32_t& counter);

// Reads `total` bytes into buffer, polling the port. Returns the count read when it is
// complete or after kReadPatience consecutive empty polls; a negative value at once after a
// port error.
int16_t ReadBytes(uint8_t port, uint8_t* buffer, int16_t total);

// Waits for a byte of `awaited`. Each other byte is answered with one NAK; the remaining
// patience then starts again at `patience` less one, so with patience 1 the first unexpected
// byte ends the wait. False after a read time-out, a port error, a NAK not accepted or patience
// used up; on success `received` holds the byte.
bool WaitForByte(int32_t patience, ByteSet awaited, uint8_t port, uint8_t& received);

// Writes the abort sequence, four NAK bytes. Returns Stopped (261), or AbortNotSent (257)
// when a write is not accepted.
int16_t SendAbort(uint8_t port);

// Writes one byte; true when the port accepted it.
bool WriteByte(uint8_t port, uint8_t byte);

}  // namespace korvane
