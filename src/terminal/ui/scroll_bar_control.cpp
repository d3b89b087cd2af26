/*
 * Moves a scroll position and holds it inside its range: ScrollTarget computes the new position
 * without any state, and ScrollBarState keeps range and position and stores the result.
 */
#include "terminal/ui/scroll_bar_control.h"

#include <algorithm>

namespace korvane {

int32_t ScrollTarget(ScrollAction action, int32_t position, int32_t min, int32_t max,
                     int32_t thumb) {
  // std::clamp is undefined when the lower bound exceeds the upper.
  if (max < min) max = min;
  // 64 bits, so a step from the extremes of the 32-bit range cannot overflow.
  int64_t target = position;
  switch (action) {
    case ScrollAction::LineUp:
      target -= kScrollLineStep;
      break;
    case ScrollAction::LineDown:
      target += kScrollLineStep;
      break;
    case ScrollAction::PageUp:
      target -= kScrollPageStep;
      break;
    case ScrollAction::PageDown:
      target += kScrollPageStep;
      break;
    case ScrollAction::Thumb:
      target = thumb;
      break;
    case ScrollAction::Top:
      target = min;
      break;
    case ScrollAction::Bottom:
      target = max;
      break;
    case ScrollAction::EndScroll:
      break;
  }
  // A page down from 95 in 0..100 gives 105, which ends as 100; the clamp also makes the narrowing
  // cast lossless.
  return static_cast<int32_t>(std::clamp<int64_t>(target, min, max));
}

void ScrollBarState::SetRange(int32_t min, int32_t max) {
  min_ = min;
  max_ = std::max(min, max);
  // Has to follow both assignments, as it limits the old position to the new range.
  position_ = std::clamp(position_, min_, max_);
}

void ScrollBarState::SetPosition(int32_t position) {
  position_ = std::clamp(position, min_, max_);
}

void ScrollBarState::Apply(ScrollAction action, int32_t thumb) {
  position_ = ScrollTarget(action, position_, min_, max_, thumb);
}

}  // namespace korvane
