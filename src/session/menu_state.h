// The one home of the menu's rules: every greying, enabling and check mark of the main window's
// menu goes through the MenuState, which says which items an event of the session concerns and
// shows them through the window's items (MenuItems).
//
// Each rule is named after what changed (the port can be used, the editor window is open, a
// capture runs, ...) and sets what its items want. On top of that, the line's use keeps away
// the commands that would write to the line or take its bytes: while a sending job runs (a
// file transfer from its file dialog to its end, or a text upload) no dial, no directory
// (whose main button dials), no off hook, no hang-up, no break and no other sending job; while a
// dial awaits the modem's answer no sending job either (a waiting transfer would take the modem's
// answer for the other side's, an upload would type into the modem). Those items are greyed
// meanwhile and come back as their own rule wants them once the line is free; the commands
// refuse to run when they arrive anyway (KeptAway), since some have no menu item.
#pragma once

#include <map>

#include "session/command.h"
#include "session/menu_items.h"

namespace korvane {

// How the line is used now.
struct LineUse {
  bool sendingJob = false;  // a file transfer or a text upload runs
  bool dialling = false;    // a dial command awaits the modem's answer
  bool operator==(const LineUse&) const = default;
};

// True when `command` must not run while the line is used so.
bool KeptAway(Command command, LineUse use);

class MenuState final {
 public:
  // Shows the items through `items`, which must outlive the state.
  explicit MenuState(MenuItems& items) : items_(items) {}
  MenuState(const MenuState&) = delete;
  MenuState& operator=(const MenuState&) = delete;

  // The states at the start: "&Protokollieren" and "&Verbindung abbrechen" greyed.
  void ShowInitial();

  // "&Verzeichnis" and "&Wähle" follow whether the port can be used: greyed when the terminal
  // window cannot open it, enabled again when the port settings open it.
  void SetPortUsable(bool usable);
  // "&Verbindung abbrechen" is enabled when the line is taken off hook by command 4, and
  // greyed by the hang-up (a dial alone does not enable it).
  void SetLineTakenOffHook(bool taken);
  // "&Skript-Editor" is greyed while the editor window exists.
  void SetEditorOpen(bool open);
  // "&Protokollieren" can be chosen once a capture file is named (command 9, or a capture
  // that stopped on a write failure)...
  void SetCaptureFileNamed(bool named);
  // ...and is checked while the capture command's capture runs.
  void SetCapturing(bool capturing);
  // The script's STARTLOG (enabled and checked) and STOPLOG (greyed and unchecked).
  void SetScriptCapture(bool capturing);
  // "&Lokales Echo" is checked while local echo is on.
  void SetLocalEcho(bool on);
  // "&ANSI-Darstellung" is checked while the terminal shows the ANSI display.
  void SetAnsiDisplay(bool on);
  // "D&TR" and "&RTS" are checked while the port holds the line raised.
  void SetDtr(bool raised);
  void SetRts(bool raised);
  // "&UTF-8" is checked while the line's character set is UTF-8.
  void SetUtf8(bool on);

  // The line's use has changed (or may have): the items it concerns are shown anew.
  void SetLineUse(LineUse use);
  LineUse Use() const { return use_; }

  // Shows the item of `command` again as the state has it: the window system toggles a check
  // mark by itself when the item is chosen, and the command decides it.
  void ShowAgain(Command command);

 private:
  void Enable(Command command, bool enabled);
  void Check(Command command, bool checked);
  void Show(Command command);

  MenuItems& items_;
  std::map<Command, bool> wanted_;   // items never set want to be enabled
  std::map<Command, bool> checked_;  // items never checked show no check mark
  LineUse use_;
};

}  // namespace korvane
