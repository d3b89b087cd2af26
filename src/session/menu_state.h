// The rules that grey, enable and check menu items as the session changes, shared by the parts
// that change what the items show.
//
// Every item the program greys or enables goes through one MenuState. An item's own rule (the
// port can be used, a connection can be ended, ...) says what it wants; on top of that, the
// line's use keeps away the commands that would write to the line or take its bytes: while a
// sending job runs (a file transfer from its file dialog to its end, or a text upload) no dial,
// no directory (whose main button dials), no off hook, no hang-up and no other sending job;
// while a dial awaits the modem's answer no sending job either (a waiting transfer would take
// the modem's answer for the other side's, an upload would type into the modem). Those items
// are greyed meanwhile and come back as their own rule wants them once the line is free; the
// commands refuse to run when they arrive anyway (KeptAway), since some have no menu item.
#pragma once

#include <map>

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

class MenuState final : public MenuItems {
 public:
  // Shows the items through `items`.
  explicit MenuState(MenuItems& items) : items_(items) {}

  // What the item's own rule wants; it shows so unless the line's use keeps it away.
  void SetEnabled(Command command, bool enabled) override;
  void SetChecked(Command command, bool checked) override;

  // The line's use has changed (or may have): the items it concerns are shown anew.
  void SetLineUse(LineUse use);
  LineUse Use() const { return use_; }

 private:
  void Show(Command command);

  MenuItems& items_;
  std::map<Command, bool> wanted_;  // items never set want to be enabled
  LineUse use_;
};

// The states at construction: "&Protokollieren" and "&Verbindung abbrechen" greyed.
void ApplyInitialMenuState(MenuItems& menu);

// "&Verzeichnis" and "&Wähle" follow whether the port can be used: greyed when the terminal
// window cannot open it at start, enabled again when the port settings open it.
void ApplyPortMenuState(MenuItems& menu, bool portUsable);

// "&Lokales Echo" is checked while local echo is on.
void ApplyLocalEchoCheck(MenuItems& menu, bool localEcho);

// "&Protokollieren" while a capture runs (enabled and checked) or after it stopped (greyed and
// unchecked), as the script's STARTLOG and STOPLOG leave it.
void ApplyCaptureItem(MenuItems& menu, bool capturing);

}  // namespace korvane
