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
  // The transfers with a choice of protocol (PAKETO_SEND, PAKETO_RECEIVE).
  Xmodem1kSend = 20,
  YmodemSend = 21,
  YmodemReceive = 22,
  ZmodemSend = 23,
  ZmodemReceive = 24,
  Exit = 24340,
};

constexpr uint16_t CommandId(Command command) {
  return static_cast<uint16_t>(command);
}

}  // namespace korvane
