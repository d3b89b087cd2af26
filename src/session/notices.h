// The notices by which the other parts of the program keep the main window's display in step.
// Send runs the main window's handler at once (the sender waits for it); Post queues it to run
// when the event loop comes back.
#pragma once

#include <cstdint>

namespace korvane {

enum class Notice : uint8_t {
  ShowHint,      // redraw the status strip's text fields
  ShowHook,      // redraw the hook indicator
  ShowStatus,    // redraw the modem and connection indicator
  DialNumber,    // run DialAndRun for the number and script in the session state
  XferInfo,      // transfer progress; wParam = progress value
  ShowResult,    // transfer result; lParam = pointer to the zero-terminated result text
  ScriptKilled,  // the script monitor window was destroyed
};

class MainWindowNotices {
 public:
  virtual ~MainWindowNotices() = default;
  virtual void Send(Notice notice, uint16_t wParam = 0, intptr_t lParam = 0) = 0;
  virtual void Post(Notice notice, uint16_t wParam = 0, intptr_t lParam = 0) = 0;
};

}  // namespace korvane
