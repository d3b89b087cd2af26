/*
 * Combines what each menu item's own rule wants with what the current line use forbids, and passes
 * the result to the window's items. The setters record a wish through Enable or a mark through
 * Check. Show works out the greying from the stored wish and KeptAway, so a wish made while the
 * line is busy is kept for later.
 */
#include "session/menu_state.h"

namespace korvane {

namespace {

// The menu items the line's use may grey (off hook has none).
constexpr Command kLineItems[] = {
    Command::SendTextFile, Command::XmodemSend, Command::XmodemReceive, Command::Dial,
    Command::Directory,    Command::HangUp,     Command::SendBreak};

}  // namespace

bool KeptAway(Command command, LineUse use) {
  switch (command) {
    case Command::SendTextFile:
    case Command::XmodemSend:
    case Command::XmodemReceive:
      // A pending dial blocks just these three; hang-up, off hook, break and a further dial are
      // held back by a sending job alone.
      return use.sendingJob || use.dialling;
    case Command::Dial:
    case Command::Directory:
    case Command::OffHook:
    case Command::HangUp:
    case Command::SendBreak:
      return use.sendingJob;
    default:
      return false;
  }
}

void MenuState::ShowInitial() {
  Enable(Command::Capture, false);
  Enable(Command::HangUp, false);
}

void MenuState::SetPortUsable(bool usable) {
  Enable(Command::Directory, usable);
  Enable(Command::Dial, usable);
}

void MenuState::SetLineTakenOffHook(bool taken) {
  Enable(Command::HangUp, taken);
}

void MenuState::SetEditorOpen(bool open) {
  Enable(Command::ScriptEditor, !open);
}

void MenuState::SetCaptureFileNamed(bool named) {
  Enable(Command::Capture, named);
}

void MenuState::SetCapturing(bool capturing) {
  Check(Command::Capture, capturing);
}

void MenuState::SetScriptCapture(bool capturing) {
  Enable(Command::Capture, capturing);
  Check(Command::Capture, capturing);
}

void MenuState::SetLocalEcho(bool on) {
  Check(Command::LocalEcho, on);
}

void MenuState::SetAnsiDisplay(bool on) {
  Check(Command::AnsiDisplay, on);
}

void MenuState::SetDtr(bool raised) {
  Check(Command::Dtr, raised);
}

void MenuState::SetRts(bool raised) {
  Check(Command::Rts, raised);
}

void MenuState::SetUtf8(bool on) {
  Check(Command::Utf8, on);
}

void MenuState::SetLineUse(LineUse use) {
  if (use == use_) return;
  // Show reads use_, so the new value must be stored before the loop.
  use_ = use;
  for (Command command : kLineItems) Show(command);
}

void MenuState::ShowAgain(Command command) {
  const auto it = checked_.find(command);
  if (it != checked_.end()) items_.SetChecked(command, it->second);
}

void MenuState::Enable(Command command, bool enabled) {
  wanted_[command] = enabled;
  Show(command);
}

void MenuState::Check(Command command, bool checked) {
  checked_[command] = checked;
  items_.SetChecked(command, checked);
}

void MenuState::Show(Command command) {
  const auto it = wanted_.find(command);
  // An item without an entry, such as SendBreak, counts as wanted. If SetPortUsable(true) arrives
  // during a sending job, Dial is stored as true but shown greyed, and a later SetLineUse without
  // the job enables it.
  const bool wanted = it == wanted_.end() || it->second;
  items_.SetEnabled(command, wanted && !KeptAway(command, use_));
}

}  // namespace korvane
