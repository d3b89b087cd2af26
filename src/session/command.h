// The main window's commands: the ids of the menu items, of the two accelerators and of the
// hook indicator's click. Every part that greys, checks or runs a command names it here.
#pragma once

#include <cstdint>

namespace korvane {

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
  AnsiDisplay = 16,
  SendBreak = 30,       // "&Break senden"
  Dtr = 31,             // "D&TR", checked while DTR is raised
  Rts = 32,             // "&RTS", checked while RTS is raised
  Utf8 = 33,            // "&UTF-8", checked while the line's character set is UTF-8
  FontChoice = 34,      // "Schri&ft..."
  SaveScrollback = 35,  // "&Rückblick speichern..."
  Exit = 24340,
};

constexpr uint16_t CommandId(Command command) {
  return static_cast<uint16_t>(command);
}

}  // namespace korvane
