// The tick count from the steady clock.

#include "platform/tick_count.h"

#include <chrono>

extern "C" uint32_t GetTickCount(void) {
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  return static_cast<uint32_t>(ms);
}
