/*
 * Sends the modem's commands through the links' port and keeps the session's flags, the window's
 * notices and the hang-up menu item in step with them. Each command looks at PortOpened first and
 * returns without a trace when the port is closed. A session field is changed before the notice
 * about it goes out, so a receiver that reads the session finds the new value.
 */
#include "shell/modem_line.h"

#include <string>

#include "platform/comm.h"
#include "shell/main_menu.h"
#include "terminal/session_state.h"

namespace korvane {

namespace {

void Write(PortWriter& port, std::string_view bytes) {
  // The count goes out as int16_t, so `bytes` must not be longer than 32767.
  port.PortWrite(bytes.data(), static_cast<int16_t>(bytes.size()));
}

void Escape(const ModemLineLinks& links, int16_t function) {
  if (links.escape) {
    links.escape(function);
  } else {
    EscapeCommFunction(links.session.CommId, function);
  }
}

}  // namespace

bool SendInitString(SessionState& session, PortWriter& port, std::string_view initString) {
  if (!session.PortOpened || initString.empty()) return false;
  std::string command(initString);
  command += '\r';
  Write(port, command);
  return true;
}

void TakeLineOffHook(const ModemLineLinks& links) {
  SessionState& session = links.session;
  if (!session.PortOpened) return;
  Write(links.port, "ATH1\r");
  session.OffHook = true;
  links.notices.Send(Notice::ShowHook);
  links.menu.SetEnabled(CommandId(Command::HangUp), true);
}

void HangUpLine(const ModemLineLinks& links) {
  SessionState& session = links.session;
  if (!session.PortOpened) return;

  if (!session.Connected) {
    Write(links.port, "+++");
    // A Hayes modem takes "+++" as the way back to command mode only when silence follows it;
    // "ATH" sent sooner would count as data.
    WaitMilliseconds(links.clock, kEscapeGuardMilliseconds);
    Write(links.port, "ATH\r");
  } else {
    Escape(links, CLRDTR);
    WaitMilliseconds(links.clock, kDtrDropMilliseconds);
    Escape(links, SETDTR);
  }

  session.OffHook = false;
  links.notices.Send(Notice::ShowHook);
  session.Connected = false;
  links.notices.Send(Notice::ShowStatus);
  session.ResultText.clear();
  links.notices.Send(Notice::ShowHint);
  links.menu.SetEnabled(CommandId(Command::HangUp), false);

  if (links.endScript) {
    links.endScript();
  } else {
    session.ActiveScript = nullptr;
    session.CurrentStatement = nullptr;
  }
  // Set on both paths, so the script field goes empty even when no script runner exists.
  session.ScriptDone = true;
  session.StepDone = true;
}

}  // namespace korvane
