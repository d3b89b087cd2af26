// The millisecond tick count and the clock the program's busy waits read. The core takes a
// Clock so tests can run its waits on a clock they move by hand.
#pragma once

#include <cstdint>

extern "C" {
// Milliseconds since an arbitrary start, 32 bits, wrapping.
uint32_t GetTickCount(void);
}

namespace korvane {

class Clock {
 public:
  virtual ~Clock() = default;
  // The current tick count in milliseconds.
  virtual uint32_t Ticks() = 0;
  // Called between two readings of a wait; the system clock sleeps a small step here.
  virtual void Pause() = 0;
};

// The real tick count; Pause sleeps one millisecond.
class SystemClock final : public Clock {
 public:
  uint32_t Ticks() override;
  void Pause() override;
};

// The process's system clock.
Clock& DefaultClock();

// Waits until the first reading whose absolute difference from the first reading is greater
// than n. Processes no events meanwhile.
void WaitMilliseconds(Clock& clock, uint32_t n);

// The absolute difference of two tick readings, taken modulo 2^32 so that the wrap of the
// counter does not end a wait early.
uint32_t TickDistance(uint32_t a, uint32_t b);

}  // namespace korvane
