// The commands that work the modem's line from the main window: taking the line off hook
// (command 4: Alt+a, the hook indicator), hanging up (command 5: "&Verbindung abbrechen",
// Alt+h, the hook indicator), what the modem settings (command 7) and the manual dial
// (command 8) do once their dialogs have answered, and the init string the main window's set-up
// sends. Everything goes out through the one PortWriter; DTR is raised and dropped on the
// session's port. The waits of the hang-up are waits on the given clock that handle no events.
//
// While a sending job (a transfer or a text upload) has the line, the off hook, the hang-up
// and the dial do nothing (menu_state.h): their bytes would go into the transfer, or to the
// remote system in the middle of the upload.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "session/clock.h"
#include "session/menu_state.h"
#include "session/notices.h"
#include "session/port_writer.h"
#include "session/session_state.h"
#include "shell/commands/command_table.h"
#include "shell/main_window_state.h"

namespace korvane {

// The guard time before "ATH" when hanging up without a connection, and how long DTR stays
// low when hanging up a connection.
inline constexpr uint32_t kEscapeGuardMilliseconds = 2000;
inline constexpr uint32_t kDtrDropMilliseconds = 200;

struct LineCommandLinks {
  SessionState& session;
  MainWindowState& state;  // the modem strings
  PortWriter& port;
  MainWindowNotices& notices;
  MenuState& menu;
  Clock& clock;
  // Ends the running script: closes its monitor, releases it and leaves the session without
  // one (the script runner's EndScript). Empty: the hang-up only marks the script as done.
  std::function<void()> endScript;
};

// Writes the init string and a carriage return when the port is open and the string is not
// empty. Returns whether anything was written.
bool SendInitString(SessionState& session, PortWriter& port, std::string_view initString);

class LineCommands {
 public:
  // The references in links must outlive the commands.
  explicit LineCommands(LineCommandLinks links) : links_(std::move(links)) {}

  // Enters commands 4 and 5.
  void Register(CommandTable& table);

  // Whether `command` may run with the line as it is used now (menu_state.h).
  bool Allows(Command command) const;

  // Command 4: with the port open, writes "ATH1" and a carriage return, marks the line off
  // hook, sends ShowHook and enables "&Verbindung abbrechen". Does nothing without an open port.
  void OffHook();

  // Command 5: with the port open, ends the call. Without a connection: "+++", more than
  // 2000 ms, "ATH" and a carriage return. With one: DTR low for more than 200 ms, then high
  // again. Then the line is on hook (ShowHook), the connection gone (ShowStatus), the result
  // text empty (ShowHint), "&Verbindung abbrechen" greyed, and the running script ended.
  // Dialling stays as it is. Does nothing without an open port.
  void HangUp();

  // Command 8 after its dialog's OK: with the port open, a dial prefix and a number, the line
  // goes off hook (ShowHook), the modem's answer is awaited (Dialling), and the prefix, the
  // number and a carriage return go out, in three writes. No script is started. Returns whether
  // a dial went out.
  bool DialByHand(std::string_view number);

  // Command 7 after its dialog's OK: the new init string and dial prefix, cut to their 79 and 9
  // characters. Nothing is sent and nothing written to the profile until the program ends.
  void SetModemStrings(std::string_view initString, std::string_view dialPrefix);

 private:
  LineCommandLinks links_;
};

}  // namespace korvane
