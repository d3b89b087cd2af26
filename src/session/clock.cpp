#include "session/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

#include "platform/tick_count.h"

namespace korvane {

uint32_t SystemClock::Ticks() {
  return GetTickCount();
}

void SystemClock::Pause() {
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

int Clock::SecondsOfDay() {
  constexpr int kSecondsPerMinute = 60;
  constexpr int kSecondsPerHour = 3600;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return 0;
  return local.tm_hour * kSecondsPerHour + local.tm_min * kSecondsPerMinute + local.tm_sec;
}

uint32_t TickDistance(uint32_t a, uint32_t b) {
  // The difference is taken on the 32-bit counter, so a wait that spans the wrap of the
  // counter still measures the time that passed.
  int64_t d = static_cast<int32_t>(a - b);
  return static_cast<uint32_t>(d < 0 ? -d : d);
}

void WaitMilliseconds(Clock& clock, uint32_t n) {
  const uint32_t start = clock.Ticks();
  while (TickDistance(clock.Ticks(), start) <= n && !clock.WaitsCutShort()) clock.Pause();
}

}  // namespace korvane
