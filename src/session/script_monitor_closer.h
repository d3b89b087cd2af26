// The main window's script monitor as the terminal sees it: when a dial ends with
// "NO CARRIER" or "BUSY", the window that shows the running script is disposed of.
#pragma once

namespace korvane {

class ScriptMonitorCloser {
 public:
  virtual ~ScriptMonitorCloser() = default;
  // Disposes of the script monitor window when there is one and leaves the main window
  // without one; does nothing when there is none.
  virtual void CloseScriptMonitor() = 0;
};

}  // namespace korvane
