// What the received-character pipeline needs of the terminal window that shows the session:
// the beep, the keyboard focus, and the two steps of the window's drawing after a character
// has gone into the line buffer. The terminal window implements it; tests record the calls.
#pragma once

#include <cstdint>

namespace korvane {

class TerminalView {
 public:
  virtual ~TerminalView() = default;

  // The default system beep.
  virtual void Beep() = 0;
  // Gives the keyboard focus to the terminal window.
  virtual void TakeFocus() = 0;

  // Scroll bar and view bookkeeping right after a character went into the line buffer;
  // linesBefore is the buffer's line count before that character. Returns true when the user
  // has scrolled back (the view does not follow the newest lines): the pipeline then stops,
  // and a typed character is not sent.
  virtual bool UpdateAfterChar(int16_t linesBefore) = 0;

  // Shows the change on the screen: ch is the character just stored, linesBefore the line
  // count before it, width the pixel width of the last line that the buffer reported.
  virtual void DrawAfterChar(char ch, int16_t linesBefore, int16_t width) = 0;
};

}  // namespace korvane
