// A clock the test moves by hand. Each Pause advances it by a fixed step, so a wait on it ends
// after a known number of readings without real time passing.
#pragma once

#include <cstdint>

#include "session/clock.h"

namespace korvane::testing {

class ManualClock final : public Clock {
 public:
  explicit ManualClock(uint32_t start = 0, uint32_t step = 1) : now_(start), step_(step) {}

  uint32_t Ticks() override {
    ++readings_;
    return now_;
  }
  void Pause() override { now_ += step_; }
  int SecondsOfDay() override { return seconds_of_day_; }

  void Advance(uint32_t ms) { now_ += ms; }
  void Set(uint32_t ms) { now_ = ms; }
  uint32_t Now() const { return now_; }
  int Readings() const { return readings_; }
  void SetTimeOfDay(int hours, int minutes, int seconds) {
    seconds_of_day_ = (hours * 60 + minutes) * 60 + seconds;
  }

 private:
  uint32_t now_;
  uint32_t step_;
  int readings_ = 0;
  int seconds_of_day_ = 0;
};

}  // namespace korvane::testing
