// The main window's menu "MainMenu": its popups, item texts, commands and separators. The
// window builds its menu bar from MainMenuLayout(); the rules that grey, enable and check the
// items are the session's (session/menu_state.h).
#pragma once

#include <vector>

#include "session/command.h"

namespace korvane {

// One line of a popup: an item with its text (UTF-8, "&" before the mnemonic) and command, or
// a separator (text null).
struct MenuLine {
  const char* text;
  Command command;
  bool IsSeparator() const { return text == nullptr; }
};

struct MenuPopup {
  const char* title;
  std::vector<MenuLine> lines;
};

// The popups of the menu bar from left to right.
const std::vector<MenuPopup>& MainMenuLayout();

}  // namespace korvane
