// The main window's script monitor as the script runner sees it. The monitor is the small
// window "Skript" that shows the running script with a pointer beside its first row; it
// borrows the script, which stays the runner's. The main window keeps the one monitor that may
// exist and implements this interface; closing it is the session's ScriptMonitorCloser, so the
// received-character pipeline can dispose of the same window when a dial fails.
#pragma once

#include <cstdint>

#include "session/script_monitor_closer.h"

namespace korvane {

class Script;

class ScriptMonitor : public ScriptMonitorCloser {
 public:
  // Creates the monitor for `script` and keeps it as the main window's monitor: parent the
  // main window, title "Skript", window style 0, position (350, 100), size 220 x 270, the
  // workspace's OriginX 39, shown normally. The script is borrowed and must outlive the
  // window. The runner closes any earlier monitor before it opens a new one.
  virtual void OpenScriptMonitor(Script& script) = 0;

  // Moves the list so that statement `topIndex` is in the first row: sets the workspace's
  // TopIndex and repaints it with its background erased. Does nothing when there is no
  // monitor (it may have gone with its parent while the script was still running).
  virtual void PointScriptMonitorAt(int16_t topIndex) = 0;

  // CloseScriptMonitor (from ScriptMonitorCloser) destroys the monitor when there is one;
  // its destruction announces ScriptKilled, after which the main window has none.
};

}  // namespace korvane
