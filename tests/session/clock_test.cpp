#include "session/clock.h"

#include <gtest/gtest.h>

#include "platform/tick_count.h"
#include "support/manual_clock.h"

namespace korvane {
namespace {

using testing::ManualClock;

TEST(WaitMilliseconds, EndsAtFirstReadingBeyondTheLimit) {
  struct Case {
    uint32_t start, step, n, end;
  };
  // The wait ends at the first reading whose distance from the first is greater than n, so a
  // 1000 ms wait in 1 ms steps ends at 1001, and in 300 ms steps at 1200.
  for (Case c : {Case{0, 1, 1000, 1001}, Case{0, 300, 1000, 1200}, Case{50, 1, 0, 51},
                 Case{0xFFFFFFF0u, 1, 100, 0x55}}) {
    ManualClock clock(c.start, c.step);
    WaitMilliseconds(clock, c.n);
    EXPECT_EQ(clock.Now(), c.end) << "start " << c.start << " step " << c.step << " n " << c.n;
  }
}

TEST(WaitMilliseconds, RealClockWaitsAtLeastTheTime) {
  uint32_t start = GetTickCount();
  SystemClock clock;
  WaitMilliseconds(clock, 20);
  EXPECT_GT(TickDistance(GetTickCount(), start), 20u);
}

TEST(WaitMilliseconds, EndsAtOnceWhenTheClockCutsItsWaitsShort) {
  bool cut = false;
  int asked = 0;
  SystemClock clock([&] {
    cut = ++asked >= 3;  // on the third question, as a signal would come during the wait
    return cut;
  });
  const uint32_t start = GetTickCount();
  WaitMilliseconds(clock, 60000);
  EXPECT_TRUE(cut);
  EXPECT_LT(TickDistance(GetTickCount(), start), 60000u);
}

TEST(TickDistance, IsAbsoluteOnThe32BitValues) {
  EXPECT_EQ(TickDistance(10, 3), 7u);
  EXPECT_EQ(TickDistance(3, 10), 7u);
  // Across the wrap of the counter the distance is the time that passed.
  EXPECT_EQ(TickDistance(2, 0xFFFFFFFEu), 4u);
  EXPECT_EQ(TickDistance(0xFFFFFFFEu, 2), 4u);
}

}  // namespace
}  // namespace korvane
