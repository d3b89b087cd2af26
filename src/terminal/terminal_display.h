// What the terminal session asks of the window that shows it, besides the line display's own
// steps (TerminalView): before a typed key goes out, the displays go back to the newest lines,
// as typing brings them there; and the ANSI screen has changed through a local echo, which the
// window is to paint. The terminal window implements it; a session without a window has none.
#pragma once

namespace korvane {

class TerminalDisplay {
 public:
  virtual ~TerminalDisplay() = default;

  virtual void ReturnToNewest() = 0;
  virtual void ScreenChanged() = 0;
};

}  // namespace korvane
