// The program's exit procedure for the serial port: whatever way the program ends, a port the
// session still has open is closed, so the device is released and its line settings restored.
// It covers a normal exit (std::atexit) and the fatal signals (hang-up, interrupt, quit,
// termination, abort and the faults); after closing, a signal takes its previous course.
#pragma once

namespace korvane {

// Installs the procedure; calling it again does nothing.
void InstallPortExitProcedure();

// The procedure itself: when the session's PortOpened is set, clears it and calls
// CloseComm(CommId).
void ClosePortAtExit();

}  // namespace korvane
