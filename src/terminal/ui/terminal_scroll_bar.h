// The main window's vertical scroll bar (control 100), with which the user scrolls the
// terminal window back through older lines. It behaves as the view logic's ScrollBarControl
// (range 0 to 100 after set-up; 1 per line step, 10 per page step; to the thumb, to the top,
// to the bottom; always within its range) and emits Notified after every action and after the
// end of each scroll action (mouse button or key released, wheel turned). It never takes the
// keyboard focus from the terminal window, so typing goes on reaching the session while the
// user scrolls with the mouse; were it given the focus, it would beep as it gains and loses it.
#pragma once

#include <QScrollBar>
#include <functional>

#include "terminal/ui/scroll_bar_control.h"

namespace korvane {

class TerminalScrollBar final : public QScrollBar, public ScrollBarControl {
  Q_OBJECT

 public:
  // The control's id in the main window.
  static constexpr int kControlId = 100;

  // A vertical scroll bar, child of parent, in its set-up state. The main window places it.
  explicit TerminalScrollBar(QWidget* parent);
  ~TerminalScrollBar() override;

  // ScrollBarControl.
  int32_t Position() const override { return value(); }
  int32_t RangeMin() const override { return minimum(); }
  int32_t RangeMax() const override { return maximum(); }
  void SetRange(int32_t min, int32_t max) override;
  void SetPosition(int32_t position) override;

  // Moves as the action says and notifies, as a user's action on the control does.
  void Perform(ScrollAction action, int32_t thumb = 0);

  // The beep on focus changes; QApplication::beep unless replaced (tests count it).
  void SetBeep(std::function<void()> beep) { beep_ = std::move(beep); }

 signals:
  // After every action (the position has moved already) and after the end of one.
  void Notified(korvane::ScrollAction action);
  // The control is being destroyed; whoever keeps a pointer to it lets go.
  void Destroying();

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void OnActionTriggered(int action);

  std::function<void()> beep_;
  bool pressed_ = false;  // a mouse press on the control is under way
};

}  // namespace korvane
