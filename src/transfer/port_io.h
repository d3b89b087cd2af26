// The engine's dealings with the serial port: polling reads with a counted time-out, the wait
// for one of a set of bytes, and the abort sequence.
//
// Time-outs are counted in polls of kIdlePollMicroseconds each. A read that finds nothing waits
// for input, waking at once when a byte arrives; one such wait stands for up to kPollsPerWait
// polls, and uses as many of them as its time took (all of them when nothing came). Waiting in
// long steps rather than in one short step per poll spares the system a timer that is set and
// cancelled at every turn of a fast transfer, which costs more than the wait itself.
//
// While a read waits, every kPollsPerPump polls' worth of waiting lets the window system
// handle its pending events first, so the caller's windows stay alive during a transfer, and
// asks whether the caller wants to stop (transfer_line.h); a poll that finds bytes never
// pumps, so bytes that have arrived are answered without the window system's delay.
//
// Every read and wait is bounded by a number of polls, empty or not: a peer that keeps sending
// stray bytes (or a trickle of them) cannot keep a transfer alive beyond it.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "transfer/transfer_line.h"

namespace korvane {

// Polls' worth of waiting with no byte before a read gives up.
constexpr int32_t kReadPatience = 20000;
// The time of one poll, so that kReadPatience polls of waiting last about ten seconds.
constexpr int32_t kIdlePollMicroseconds = 500;
// A read of a block's body: at most this many times kReadPatience polls in all, however the
// bytes trickle in.
constexpr int32_t kBlockReadAllowance = 2;
// The most polls one wait for input stands for: 5 ms, longer than the system's timer tick.
constexpr int32_t kPollsPerWait = 10;
// Polls' worth of waiting after which the next wait pumps first. With waits of at most
// kPollsPerWait, a waiting transfer pumps at least every 10 ms of waiting; a fast one, whose
// waits for an answer take one poll each, pumps once in this many blocks instead of at every
// turn.
constexpr int32_t kPollsPerPump = 10;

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

// How many polls a read or a wait may still make; each poll uses one, a wait for input as many
// as its time took.
class PollBudget {
 public:
  explicit PollBudget(int32_t polls) : left_(polls) {}
  // Uses one poll; false when none was left.
  bool Spend() { return left_-- > 0; }
  // Uses `polls` more (at most what is left).
  void Use(int32_t polls) { left_ = polls < left_ ? left_ - polls : 0; }
  int32_t Left() const { return left_ > 0 ? left_ : 0; }

 private:
  int32_t left_;
};

// How a wait answers a byte it does not wait for.
enum class StrayAnswer {
  // None, and the byte ends nothing: only the time-out ends the wait. For waits in which
  // nothing the engine could send would help the transfer, and the other side may be a shell
  // already (NAK is its Ctrl-U, EOT its Ctrl-D).
  Ignore,
  // One NAK for the first, none for the others of the same wait: a receiver's request that
  // the sender repeat a block whose start was damaged.
  OneNak,
};

// Lets the window system handle pending events (through the platform's pump hook).
void PumpMessages();

// Decreases the counter by one and returns the new value.
int32_t CountDown(int32_t& counter);

// Reads `total` bytes into buffer, polling the line's port. Returns the count read when it is
// complete, after kReadPatience polls' worth of waiting without a byte, when the budget is
// spent or when the line has been stopped; a negative value at once after a port error.
int16_t ReadBytes(TransferLine& line, uint8_t* buffer, int16_t total, PollBudget& budget);
// The same with a budget of kBlockReadAllowance times kReadPatience polls.
int16_t ReadBytes(TransferLine& line, uint8_t* buffer, int16_t total);

// Waits for a byte of `awaited`. The whole wait makes at most patience times kReadPatience
// polls, which stray bytes use up too. With StrayAnswer::OneNak the first other byte is
// answered with a NAK, and the remaining patience then starts again at `patience` less one,
// so with patience 1 an other byte ends the wait; with StrayAnswer::Ignore other bytes are
// neither answered nor counted. False after a read time-out, a port error, a NAK not
// accepted, patience used up or a stop; on success `received` holds the byte.
bool WaitForByte(int32_t patience, ByteSet awaited, TransferLine& line, uint8_t& received,
                 StrayAnswer answer);
// The same within the polls left in `budget`, for waits that go on in several steps.
bool WaitForByte(PollBudget& budget, int32_t patience, ByteSet awaited, TransferLine& line,
                 uint8_t& received, StrayAnswer answer);

// Writes the abort sequence, four NAK bytes. Returns Stopped (261), or AbortNotSent (257)
// when a write is not accepted.
int16_t SendAbort(uint8_t port);

// Writes one byte; true when the port accepted it.
bool WriteByte(uint8_t port, uint8_t byte);

}  // namespace korvane
