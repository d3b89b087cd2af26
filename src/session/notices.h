// The notices by which the other parts of the program keep the main window's display in step.
// Each notice is a type of its own that carries what it says (a transfer's progress value, its
// result text); a Notice holds one of them. Send runs the main window's handler at once (the
// sender waits for it); Post queues it to run when the event loop comes back, with its payload
// owned by the notice meanwhile.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace korvane {

// Redraw the status strip's text fields.
struct ShowHint {
  bool operator==(const ShowHint&) const = default;
};
// Redraw the hook indicator.
struct ShowHook {
  bool operator==(const ShowHook&) const = default;
};
// Redraw the modem and connection indicator.
struct ShowStatus {
  bool operator==(const ShowStatus&) const = default;
};
// Dial the number waiting in the session state and start its script (DialAndRun).
struct DialNumber {
  bool operator==(const DialNumber&) const = default;
};
// A file transfer's progress: the transfer library's progress value.
struct XferInfo {
  uint16_t progress = 0;
  bool operator==(const XferInfo&) const = default;
};
// The progress of a transfer with a choice of protocol, as the status field shows it after
// "Status: " (ANSI): protocol, file, bytes, rate and time left.
struct XferText {
  std::string text;
  bool operator==(const XferText&) const = default;
};
// A file transfer's result, or a note about it, for the status strip (ANSI).
struct ShowResult {
  std::string text;
  bool operator==(const ShowResult&) const = default;
};
// The script monitor window was destroyed.
struct ScriptKilled {
  bool operator==(const ScriptKilled&) const = default;
};
// The script editor window was destroyed (the main window does nothing with it).
struct EditorKilled {
  bool operator==(const EditorKilled&) const = default;
};

using Notice = std::variant<ShowHint, ShowHook, ShowStatus, DialNumber, XferInfo, ShowResult,
                            ScriptKilled, EditorKilled, XferText>;

class MainWindowNotices {
 public:
  virtual ~MainWindowNotices() = default;
  virtual void Send(const Notice& notice) = 0;
  virtual void Post(Notice notice) = 0;
};

}  // namespace korvane
