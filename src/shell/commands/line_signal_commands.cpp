/*
 * Sends breaks and toggles DTR and RTS, keeping in dtr_ and rts_ what the lines were last set to.
 * The toggles choose their direction from these fields and the check marks are drawn from them, so
 * FollowPort must run after a port is reopened to bring them back to raised.
 */
#include "shell/commands/line_signal_commands.h"

#include "platform/comm.h"

namespace korvane {

void LineSignalCommands::Register(CommandTable& table) {
  table.Add(Command::SendBreak, [this] { SendBreak(); });
  table.Add(Command::Dtr, [this] { ToggleDtr(); });
  table.Add(Command::Rts, [this] { ToggleRts(); });
  links_.menu.SetDtr(dtr_);
  links_.menu.SetRts(rts_);
  openings_ = links_.session.PortOpenings;
}

void LineSignalCommands::FollowPort() {
  // Comparing counts also catches a port closed and reopened between two calls, which PortOpened
  // alone would not show.
  if (links_.session.PortOpenings == openings_) return;
  openings_ = links_.session.PortOpenings;
  dtr_ = true;
  rts_ = true;
  links_.menu.SetDtr(dtr_);
  links_.menu.SetRts(rts_);
}

bool LineSignalCommands::PortUsable() const {
  const SessionState& s = links_.session;
  return s.PortOpened && !s.PortFailed && s.CommId >= 0;
}

void LineSignalCommands::SendBreak() {
  if (!PortUsable() || KeptAway(Command::SendBreak, CurrentLineUse(links_.state, links_.session)))
    return;
  if (SetCommBreak(links_.session.CommId) != 0) return;
  WaitMilliseconds(links_.clock, kBreakMilliseconds);
  ClearCommBreak(links_.session.CommId);
}

void LineSignalCommands::ToggleDtr() {
  // The field flips only when the port accepts the change by returning 0, so the mark set below
  // keeps its old state after a refusal.
  if (PortUsable() && EscapeCommFunction(links_.session.CommId, dtr_ ? CLRDTR : SETDTR) == 0)
    dtr_ = !dtr_;
  links_.menu.SetDtr(dtr_);
}

void LineSignalCommands::ToggleRts() {
  if (PortUsable() && EscapeCommFunction(links_.session.CommId, rts_ ? CLRRTS : SETRTS) == 0)
    rts_ = !rts_;
  links_.menu.SetRts(rts_);
}

}  // namespace korvane
