/*
 * Turns Qt's slider actions into the scroll actions that the owner is notified of. Mouse, wheel
 * and key input goes through QScrollBar, which triggers a slider action; the connected slot maps
 * it, settles the value and emits Notified. Perform takes the last two steps directly, while
 * SetRange and SetPosition emit no Notified, so a handler can call them without being notified
 * again. The event overrides add EndScroll when a gesture is over.
 */
#include "terminal/ui/terminal_scroll_bar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <optional>

namespace korvane {

namespace {

std::optional<ScrollAction> ToScrollAction(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
      return ScrollAction::LineUp;
    case QAbstractSlider::SliderSingleStepAdd:
      return ScrollAction::LineDown;
    case QAbstractSlider::SliderPageStepSub:
      return ScrollAction::PageUp;
    case QAbstractSlider::SliderPageStepAdd:
      return ScrollAction::PageDown;
    case QAbstractSlider::SliderToMinimum:
      return ScrollAction::Top;
    case QAbstractSlider::SliderToMaximum:
      return ScrollAction::Bottom;
    case QAbstractSlider::SliderMove:
      return ScrollAction::Thumb;
    default:
      return std::nullopt;
  }
}

bool IsScrollKey(int key) {
  switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
      return true;
    default:
      return false;
  }
}

}  // namespace

TerminalScrollBar::TerminalScrollBar(QWidget* parent)
    : QScrollBar(Qt::Vertical, parent), beep_([] { QApplication::beep(); }) {
  setObjectName(QStringLiteral("ScrollBar100"));
  setRange(kScrollRangeMin, kScrollRangeMax);
  setValue(kScrollRangeMin);
  setSingleStep(kScrollLineStep);
  setPageStep(kScrollPageStep);
  setFocusPolicy(Qt::NoFocus);
  connect(this, &QAbstractSlider::actionTriggered, this, &TerminalScrollBar::OnActionTriggered);
}

TerminalScrollBar::~TerminalScrollBar() {
  // Comes before QObject::destroyed, which is emitted only after the ScrollBarControl part is
  // gone.
  emit Destroying();
}

void TerminalScrollBar::SetRange(int32_t min, int32_t max) {
  // A reversed range collapses to its lower end: SetRange(0, -3) gives 0..0.
  setRange(min, max < min ? min : max);
}

void TerminalScrollBar::SetPosition(int32_t position) {
  // Qt clamps to the range, so a caller may overshoot: 99 in a range of 0..76 lands on 76.
  setValue(position);
}

void TerminalScrollBar::Perform(ScrollAction action, int32_t thumb) {
  setValue(ScrollTarget(action, value(), minimum(), maximum(), thumb));
  emit Notified(action);
}

// Steps count from value(), which is still the old one: a page down from 40 gives 50, though
// sliderPosition() reads 50 already. setValue also settles the slider position, so Qt's own update
// after this slot finds nothing left to change.
void TerminalScrollBar::OnActionTriggered(int action) {
  const std::optional<ScrollAction> scroll = ToScrollAction(action);
  if (!scroll) return;
  // Qt has moved the slider position but not yet the value; settle the value now, so the
  // owner sees the new position when it is notified.
  setValue(ScrollTarget(*scroll, value(), minimum(), maximum(), sliderPosition()));
  emit Notified(*scroll);
}

// Focus changes only beep; the control draws no focus mark.
void TerminalScrollBar::focusInEvent(QFocusEvent*) {
  if (beep_) beep_();
}

void TerminalScrollBar::focusOutEvent(QFocusEvent*) {
  if (beep_) beep_();
}

void TerminalScrollBar::mousePressEvent(QMouseEvent* event) {
  pressed_ = true;
  QScrollBar::mousePressEvent(event);
}

void TerminalScrollBar::mouseReleaseEvent(QMouseEvent* event) {
  QScrollBar::mouseReleaseEvent(event);
  if (!pressed_) return;
  pressed_ = false;
  emit Notified(ScrollAction::EndScroll);
}

void TerminalScrollBar::keyReleaseEvent(QKeyEvent* event) {
  QScrollBar::keyReleaseEvent(event);
  // A held key also sends auto-repeat releases; only the real one ends the scroll.
  if (!event->isAutoRepeat() && IsScrollKey(event->key())) emit Notified(ScrollAction::EndScroll);
}

void TerminalScrollBar::wheelEvent(QWheelEvent* event) {
  // Read before the base class moves the bar; a turn against the end of the range leaves it equal
  // and reports no end.
  const int before = value();
  QScrollBar::wheelEvent(event);
  // A turn of the wheel is a whole scroll action: it ends at once.
  if (value() != before) emit Notified(ScrollAction::EndScroll);
}

}  // namespace korvane
