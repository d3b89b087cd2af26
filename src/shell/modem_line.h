// The commands that work the modem's line from the main window: the init string at set-up,
// taking the line off hook (command 4) and hanging up (command 5). Everything goes out
// through the one PortWriter; the waits of the hang-up are busy waits on the given clock that
// handle no events.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/tick_count.h"
#include "shell/menu_items.h"
#include "shell/notices.h"
#include "terminal/port_writer.h"

namespace korvane {

struct SessionState;

// The guard time before "ATH" when hanging up without a connection, and how long DTR stays
// low when hanging up a connection.
inline constexpr uint32_t kEscapeGuardMilliseconds = 2000;
inline constexpr uint32_t kDtrDropMilliseconds = 200;

struct ModemLineLinks {
  SessionState& session;
  PortWriter& port;
  MainWindowNotices& notices;
  MenuItems& menu;
  Clock& clock;
  // Raises or drops DTR (SETDTR, CLRDTR) on the session's port; null uses the comm driver.
  std::function<void(int16_t function)> escape;
  // Ends the running script: closes its monitor, releases it and marks the session as having
  // none. Null when no script runner exists; the hang-up then only clears the session's flags.
  std::function<void()> endScript;
};

// Writes the init string and a carriage return when the port is open and the string is not
// empty. Returns whether anything was written.
bool SendInitString(SessionState& session, PortWriter& port, std::string_view initString);

// Command 4: with the port open, writes "ATH1" and a carriage return, marks the line off hook,
// sends ShowHook and enables "&Verbindung abbrechen". Does nothing without an open port.
void TakeLineOffHook(const ModemLineLinks& links);

// Command 5: with the port open, ends the call. Without a connection: "+++", more than 2000 ms,
// "ATH" and a carriage return. With one: DTR low for more than 200 ms, then high again. Then
// the line is on hook (ShowHook), the connection gone (ShowStatus), the result text empty
// (ShowHint), "&Verbindung abbrechen" greyed, and the running script ended. Dialling stays as
// it is. Does nothing without an open port.
void HangUpLine(const ModemLineLinks& links);

}  // namespace korvane
