// The commands that work the port's own lines rather than the modem: "&Break senden" holds the
// transmit line at space for a moment (the far end sees a break), and "D&TR" and "&RTS" raise
// or drop the two control lines, their check marks saying which are raised. A port opens with
// both raised. Without a usable port the commands change nothing; while a sending job has the
// line no break goes out (it would tear a block of the transfer).
#pragma once

#include <cstdint>

#include "session/clock.h"
#include "session/menu_state.h"
#include "session/session_state.h"
#include "shell/commands/command_table.h"
#include "shell/main_window_state.h"

namespace korvane {

// How long a break holds the line: longer than a character at any rate the port runs at.
inline constexpr uint32_t kBreakMilliseconds = 250;

struct LineSignalLinks {
  SessionState& session;   // the port
  MainWindowState& state;  // with the session: whether a sending job has the line
  MenuState& menu;         // the check marks of "D&TR" and "&RTS"
  Clock& clock;            // the break's wait, which handles no events
};

class LineSignalCommands {
 public:
  // The references in links must outlive the commands.
  explicit LineSignalCommands(LineSignalLinks links) : links_(links) {}

  // Enters the three commands and shows both lines checked.
  void Register(CommandTable& table);

  // "&Break senden": the break state for kBreakMilliseconds on the session's port.
  void SendBreak();
  // "D&TR", "&RTS": the line dropped when it is raised, raised when it is dropped.
  void ToggleDtr();
  void ToggleRts();

  // The port's state may have changed (a ShowStatus): a port opened anew (reopened after its
  // device came back, or on another device) has both lines raised again, and the marks say so.
  void FollowPort();

  bool DtrRaised() const { return dtr_; }
  bool RtsRaised() const { return rts_; }

 private:
  bool PortUsable() const;

  LineSignalLinks links_;
  bool dtr_ = true;
  bool rts_ = true;
  uint32_t openings_ = 0;  // the session's count of opens the lines were last set for
};

}  // namespace korvane
