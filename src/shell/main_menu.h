// The main window's menu "MainMenu": its popups, item texts, command ids and separators, and
// the rules that grey, enable and check items as the session changes. The window builds its
// menu bar from MainMenuLayout() and the core applies the rules through MenuItems.
#pragma once

#include <cstdint>
#include <vector>

#include "shell/menu_items.h"

namespace korvane {

// The main window's commands (the ids of the menu items, the accelerators and the hook
// indicator).
enum class Command : uint16_t {
  ScriptEditor = 1,
  PortSettings = 2,
  OffHook = 4,  // no menu item: Alt+a and the hook indicator
  HangUp = 5,
  Directory = 6,
  ModemSettings = 7,
  Dial = 8,
  CaptureFile = 9,
  Capture = 10,
  LocalEcho = 11,
  About = 12,
  SendTextFile = 13,
  XmodemSend = 14,
  XmodemReceive = 15,
  Exit = 24340,
};

constexpr uint16_t CommandId(Command command) {
  return static_cast<uint16_t>(command);
}

// One line of a popup: an item with its text (UTF-8, "&" before the mnemonic) and command, or
// a separator (text null, command 0).
struct MenuLine {
  const char* text;
  uint16_t command;
  bool IsSeparator() const { return text == nullptr; }
};

struct MenuPopup {
  const char* title;
  std::vector<MenuLine> lines;
};

// The popups of the menu bar from left to right.
const std::vector<MenuPopup>& MainMenuLayout();

// The states at construction: "&Protokollieren" (10) and "&Verbindung abbrechen" (5) greyed.
void ApplyInitialMenuState(MenuItems& menu);

// "&Verzeichnis" (6) and "&Wähle" (8) follow whether the port could be opened: greyed when the
// terminal window cannot open it at start, enabled again when the port settings open it.
void ApplyPortMenuState(MenuItems& menu, bool portUsable);

// "&Lokales Echo" (11) is checked while local echo is on.
void ApplyLocalEchoCheck(MenuItems& menu, bool localEcho);

}  // namespace korvane
