// The window under the terminal's view logic: its client size, repainting (the whole window
// or a part, background first), scrolling its contents, the beep and the keyboard focus. The
// terminal window implements it with its widget; tests record the calls.
#pragma once

namespace korvane {

// A rectangle in client pixels.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

class TerminalSurface {
 public:
  virtual ~TerminalSurface() = default;

  virtual int ClientWidth() const = 0;
  virtual int ClientHeight() const = 0;

  // The whole window is erased and painted again from the view's state.
  virtual void RepaintAll() = 0;
  // The area is erased and painted again from the view's state.
  virtual void Repaint(const PixelRect& area) = 0;
  // The whole client area moves up by `pixels`; what comes free at the bottom is painted
  // again.
  virtual void ScrollUp(int pixels) = 0;

  // The default system beep.
  virtual void Beep() = 0;
  // Gives the window the keyboard focus (which arrives back as OnFocusGained).
  virtual void TakeFocus() = 0;
};

}  // namespace korvane
