/*
 * Drives a ScrollBarState without any window and reads back its range and position. Each test
 * builds its own bar, so it begins from the default range 0 to 100, and the expected values show
 * that moves and range changes leave the position within the limits.
 */
#include "terminal/ui/scroll_bar_control.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(ScrollBarControlTest, SetUpRangeIsZeroToHundredAtTop) {
  ScrollBarState bar;
  EXPECT_EQ(bar.RangeMin(), 0);
  EXPECT_EQ(bar.RangeMax(), 100);
  EXPECT_EQ(bar.Position(), 0);
}

TEST(ScrollBarControlTest, ActionsMoveWithinTheRange) {
  struct Case {
    ScrollAction action;
    int32_t from;
    // Matters for the Thumb action; the other rows pass 0, and LineDown from 50 still gives 51.
    int32_t thumb;
    int32_t expected;
  };
  // A line moves by 1 and a page by 10, so PageUp from 4 would reach -6 and stops at 0.
  const Case cases[] = {
      {ScrollAction::LineUp, 50, 0, 49},
      {ScrollAction::LineDown, 50, 0, 51},
      {ScrollAction::PageUp, 50, 0, 40},
      {ScrollAction::PageDown, 50, 0, 60},
      {ScrollAction::Thumb, 50, 17, 17},
      {ScrollAction::Top, 50, 0, 0},
      {ScrollAction::Bottom, 50, 0, 100},
      {ScrollAction::EndScroll, 50, 0, 50},
      // Limited at both ends.
      {ScrollAction::LineUp, 0, 0, 0},
      {ScrollAction::LineDown, 100, 0, 100},
      {ScrollAction::PageUp, 4, 0, 0},
      {ScrollAction::PageDown, 95, 0, 100},
      {ScrollAction::Thumb, 50, 250, 100},
      {ScrollAction::Thumb, 50, -3, 0},
  };
  for (const Case& c : cases) {
    ScrollBarState bar;
    bar.SetPosition(c.from);
    bar.Apply(c.action, c.thumb);
    EXPECT_EQ(bar.Position(), c.expected)
        << "action " << static_cast<int>(c.action) << " from " << c.from;
  }
}

TEST(ScrollBarControlTest, RangeChangeKeepsThePositionInside) {
  ScrollBarState bar;
  bar.SetPosition(80);
  bar.SetRange(0, 30);
  // SetRange itself pulls the position from 80 down to 30; no SetPosition comes between.
  EXPECT_EQ(bar.Position(), 30);
  bar.SetPosition(-5);
  EXPECT_EQ(bar.Position(), 0);
  // An empty range (max below min) holds just min.
  bar.SetRange(0, -4);
  EXPECT_EQ(bar.RangeMax(), 0);
  // With both limits at 0, a step down has nowhere to go.
  bar.Apply(ScrollAction::LineDown);
  EXPECT_EQ(bar.Position(), 0);
}

}  // namespace
}  // namespace korvane
