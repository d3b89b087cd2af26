// The clock the program's timed waits read: the guard times of the hang-up, a script's DELAY,
// the connection flash and the start-up picture; and the time of day the capture's time stamps
// show. Each wait ends at the first reading whose
// distance from the first is greater than its limit, and handles no events meanwhile; a clock
// may also cut its waits short (the program's end asked for by a signal, which must not wait
// for a script's DELAY of a minute). The program runs its waits on the system clock; tests on
// a clock they move by hand.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

namespace korvane {

class Clock {
 public:
  virtual ~Clock() = default;
  // The current tick count in milliseconds.
  virtual uint32_t Ticks() = 0;
  // Called between two readings of a wait; the system clock sleeps a small step here.
  virtual void Pause() = 0;
  // Whether waits are to end at once, however long they still had to go.
  virtual bool WaitsCutShort() { return false; }
  // The local time of day in seconds since midnight (0 to 86399); the system's unless a clock
  // says otherwise.
  virtual int SecondsOfDay();
};

// The host's tick count; Pause sleeps one millisecond, so a wait burns no CPU. `cutShort`,
// when given, is asked between two readings (it must be cheap and safe at any time).
class SystemClock final : public Clock {
 public:
  SystemClock() = default;
  explicit SystemClock(std::function<bool()> cutShort) : cut_short_(std::move(cutShort)) {}
  uint32_t Ticks() override;
  void Pause() override;
  bool WaitsCutShort() override { return cut_short_ && cut_short_(); }

 private:
  std::function<bool()> cut_short_;
};

// Waits until the first reading whose absolute difference from the first reading is greater
// than n, or until the clock cuts its waits short. Handles no events meanwhile.
void WaitMilliseconds(Clock& clock, uint32_t n);

// The absolute difference of two tick readings, taken modulo 2^32 so that the wrap of the
// counter does not end a wait early.
uint32_t TickDistance(uint32_t a, uint32_t b);

}  // namespace korvane
