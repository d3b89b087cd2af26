/*
 * Drives the modem's line by writing command strings to the port or switching DTR, then records
 * the outcome in the session, the notices and the menu. Register enters only off hook and hang up,
 * with handlers that hold this object's address, so it must outlive their use; dialling and the
 * modem strings are plain calls. The handlers check the port and the line's use themselves before
 * they write or change anything.
 */
#include "shell/commands/line_commands.h"

#include <string>

#include "platform/comm.h"
#include "session/dial_command.h"
#include "shell/modem_settings.h"

namespace korvane {

namespace {

constexpr std::string_view kOffHookCommand = "ATH1\r";
constexpr std::string_view kEscapeSequence = "+++";
constexpr std::string_view kHangUpCommand = "ATH\r";

// The length is passed on as a signed 16-bit count, so bytes must not exceed 32767 characters.
void Write(PortWriter& port, std::string_view bytes) {
  port.PortWrite(bytes.data(), static_cast<int16_t>(bytes.size()));
}

}  // namespace

bool SendInitString(SessionState& session, PortWriter& port, std::string_view initString) {
  if (!session.PortOpened || initString.empty()) return false;
  std::string command(initString);
  command += SessionState::DialCommandEnd;
  Write(port, command);
  return true;
}

void LineCommands::Register(CommandTable& table) {
  table.Add(Command::OffHook, [this] { OffHook(); });
  table.Add(Command::HangUp, [this] { HangUp(); });
}

bool LineCommands::Allows(Command command) const {
  return !KeptAway(command, CurrentLineUse(links_.state, links_.session));
}

void LineCommands::OffHook() {
  SessionState& session = links_.session;
  if (!session.PortOpened || !Allows(Command::OffHook)) return;
  Write(links_.port, kOffHookCommand);
  session.OffHook = true;
  links_.notices.Send(ShowHook{});
  links_.menu.SetLineTakenOffHook(true);
}

void LineCommands::HangUp() {
  SessionState& session = links_.session;
  if (!session.PortOpened || !Allows(Command::HangUp)) return;

  // Without a connection the modem may still be in data mode, so the escape needs silence after it
  // before a command is understood. With a connection, DTR is used instead, because command bytes
  // would travel to the remote side as data.
  if (!session.Connected) {
    Write(links_.port, kEscapeSequence);
    WaitMilliseconds(links_.clock, kEscapeGuardMilliseconds);
    Write(links_.port, kHangUpCommand);
  } else {
    EscapeCommFunction(session.CommId, CLRDTR);
    WaitMilliseconds(links_.clock, kDtrDropMilliseconds);
    EscapeCommFunction(session.CommId, SETDTR);
  }

  // Each field is set before its notice goes out, so a receiver that reads the session finds the
  // new value.
  session.OffHook = false;
  links_.notices.Send(ShowHook{});
  session.Connected = false;
  links_.notices.Send(ShowStatus{});
  session.ResultText.clear();
  links_.notices.Send(ShowHint{});
  links_.menu.SetLineTakenOffHook(false);

  if (links_.endScript) links_.endScript();
  // Both flags are set after endScript, so they hold whatever that call leaves in them, and also
  // when there is none.
  session.ScriptDone = true;
  session.StepDone = true;
}

bool LineCommands::DialByHand(std::string_view number) {
  SessionState& session = links_.session;
  const std::string& prefix = links_.state.DialPrefix;
  if (!session.PortOpened || prefix.empty() || number.empty() || !Allows(Command::Dial)) {
    return false;
  }
  // The state is set before the command is written, so an answer from the modem already finds
  // Dialling set.
  session.OffHook = true;
  links_.notices.Send(ShowHook{});
  session.Dialling = true;
  WriteDialCommand(links_.port, prefix, number);
  return true;
}

// A shorter string is kept whole; a prefix of 12 characters keeps its first 9.
void LineCommands::SetModemStrings(std::string_view initString, std::string_view dialPrefix) {
  links_.state.InitString = initString.substr(0, ModemSettings::kMaxInitString);
  links_.state.DialPrefix = dialPrefix.substr(0, ModemSettings::kMaxDialPrefix);
}

}  // namespace korvane
