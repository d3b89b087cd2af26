// The program's exit procedure for the serial port: whatever way the program ends, a port the
// session still has open is closed, so the device is released and its line settings restored.
// It covers a normal exit (std::atexit) and the fatal signals (hang-up, interrupt, quit,
// termination, abort and the faults); after closing, a signal takes its previous course.
#pragma once

#include "session/session_state.h"

namespace korvane {

// While an object of this class exists, the procedure watches its session record. Exit and
// signal handlers take no argument, so the procedure keeps a pointer to that one record; the
// handlers are installed with the first object and stay for the rest of the process. An
// orderly end closes the port before the object goes, which then lets go of the record; an end
// by std::exit or a signal leaves it in place, so the handlers still find it.
class PortExitProcedure {
 public:
  explicit PortExitProcedure(SessionState& session);
  ~PortExitProcedure();
  PortExitProcedure(const PortExitProcedure&) = delete;
  PortExitProcedure& operator=(const PortExitProcedure&) = delete;
};

// The procedure itself: when the session's PortOpened is set, clears it and calls
// CloseComm(CommId).
void ClosePortAtExit(SessionState& session);

}  // namespace korvane
