// The terminal's vertical scroll bar as the view logic sees it, and the control's own
// behaviour: a range (0 to 100 after set-up) and a position that always stays within it. An
// action moves the position by 1 per line step and by 10 per page step, to the thumb on a
// thumb move and to the range ends on top and bottom; the end of a scroll action moves
// nothing. After every action, the end-of-scroll one included, the control notifies its
// owner, whose handler (TerminalViewModel::OnScrollBarNotification) decides what the
// terminal shows.
#pragma once

#include <cstdint>

namespace korvane {

enum class ScrollAction : uint8_t {
  LineUp,
  LineDown,
  PageUp,
  PageDown,
  Thumb,  // the thumb was moved (dragged, or the wheel turned) to a position
  Top,
  Bottom,
  EndScroll,  // a scroll action ended (button or key released)
};

// The range the control has after its set-up.
inline constexpr int32_t kScrollRangeMin = 0;
inline constexpr int32_t kScrollRangeMax = 100;
inline constexpr int32_t kScrollLineStep = 1;
inline constexpr int32_t kScrollPageStep = 10;

// The position the control moves to for an action, limited to min..max; thumb is the thumb's
// position and only counts for ScrollAction::Thumb.
int32_t ScrollTarget(ScrollAction action, int32_t position, int32_t min, int32_t max,
                     int32_t thumb = 0);

// What the terminal's view logic needs of the scroll bar.
class ScrollBarControl {
 public:
  virtual ~ScrollBarControl() = default;
  virtual int32_t Position() const = 0;
  virtual int32_t RangeMin() const = 0;
  virtual int32_t RangeMax() const = 0;
  // Sets the range without redrawing; a position outside it moves to the nearer end. A max
  // below min is taken as min.
  virtual void SetRange(int32_t min, int32_t max) = 0;
  // Sets the position, limited to the range.
  virtual void SetPosition(int32_t position) = 0;
};

// The control without a window system: range, position and the actions.
class ScrollBarState : public ScrollBarControl {
 public:
  int32_t Position() const override { return position_; }
  int32_t RangeMin() const override { return min_; }
  int32_t RangeMax() const override { return max_; }
  void SetRange(int32_t min, int32_t max) override;
  void SetPosition(int32_t position) override;

  // Moves the position as the action says.
  void Apply(ScrollAction action, int32_t thumb = 0);

 private:
  int32_t min_ = kScrollRangeMin;
  int32_t max_ = kScrollRangeMax;
  int32_t position_ = kScrollRangeMin;
};

}  // namespace korvane
