#include "session/menu_state.h"

namespace korvane {

namespace {

// The menu items the line's use may grey (off hook has none).
constexpr Command kLineItems[] = {Command::SendTextFile, Command::XmodemSend,
                                  Command::XmodemReceive, Command::Dial, Command::Directory,
                                  Command::HangUp};

}  // namespace

bool KeptAway(Command command, LineUse use) {
  switch (command) {
    case Command::SendTextFile:
    case Command::XmodemSend:
    case Command::XmodemReceive:
      return use.sendingJob || use.dialling;
    case Command::Dial:
    case Command::Directory:
    case Command::OffHook:
    case Command::HangUp:
      return use.sendingJob;
    default:
      return false;
  }
}

void MenuState::SetEnabled(Command command, bool enabled) {
  wanted_[command] = enabled;
  Show(command);
}

void MenuState::SetChecked(Command command, bool checked) { items_.SetChecked(command, checked); }

void MenuState::SetLineUse(LineUse use) {
  if (use == use_) return;
  use_ = use;
  for (Command command : kLineItems) Show(command);
}

void MenuState::Show(Command command) {
  const auto it = wanted_.find(command);
  const bool wanted = it == wanted_.end() || it->second;
  items_.SetEnabled(command, wanted && !KeptAway(command, use_));
}

void ApplyInitialMenuState(MenuItems& menu) {
  menu.SetEnabled(Command::Capture, false);
  menu.SetEnabled(Command::HangUp, false);
}

void ApplyPortMenuState(MenuItems& menu, bool portUsable) {
  menu.SetEnabled(Command::Directory, portUsable);
  menu.SetEnabled(Command::Dial, portUsable);
}

void ApplyLocalEchoCheck(MenuItems& menu, bool localEcho) {
  menu.SetChecked(Command::LocalEcho, localEcho);
}

void ApplyCaptureItem(MenuItems& menu, bool capturing) {
  menu.SetEnabled(Command::Capture, capturing);
  menu.SetChecked(Command::Capture, capturing);
}

}  // namespace korvane
