#include "session/menu_state.h"

#include <initializer_list>

namespace korvane {

void ApplyInitialMenuState(MenuItems& menu) {
  menu.SetEnabled(Command::Capture, false);
  menu.SetEnabled(Command::HangUp, false);
}

void ApplyPortMenuState(MenuItems& menu, bool portUsable) {
  menu.SetEnabled(Command::Directory, portUsable);
  menu.SetEnabled(Command::Dial, portUsable);
}

void ApplySendingJobMenuState(MenuItems& menu, bool jobRunning) {
  for (Command command : {Command::SendTextFile, Command::XmodemSend, Command::XmodemReceive}) {
    menu.SetEnabled(command, !jobRunning);
  }
}

void ApplyLocalEchoCheck(MenuItems& menu, bool localEcho) {
  menu.SetChecked(Command::LocalEcho, localEcho);
}

void ApplyCaptureItem(MenuItems& menu, bool capturing) {
  menu.SetEnabled(Command::Capture, capturing);
  menu.SetChecked(Command::Capture, capturing);
}

}  // namespace korvane
