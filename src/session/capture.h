// The session's capture: the capture file, the name it is opened under and whether capture is
// on. The main window owns it; the capture commands, the script's STARTLOG and STOPLOG and the
// received-character pipeline work on it, and the status strip shows it.
#pragma once

#include <string>

#include "session/capture_file.h"

namespace korvane {

struct CaptureState {
  CaptureFile LogFile;      // open while lines are captured
  std::string LogFileName;  // ANSI; empty until a name is chosen
  bool Logging = false;     // capture is on
};

}  // namespace korvane
