// The rules that grey, enable and check menu items as the session changes, shared by the parts
// that change what the items show.
#pragma once

#include "session/menu_items.h"

namespace korvane {

// The states at construction: "&Protokollieren" and "&Verbindung abbrechen" greyed.
void ApplyInitialMenuState(MenuItems& menu);

// "&Verzeichnis" and "&Wähle" follow whether the port can be used: greyed when the terminal
// window cannot open it at start, enabled again when the port settings open it.
void ApplyPortMenuState(MenuItems& menu, bool portUsable);

// One sending job at a time: while a text upload or a file transfer runs, "&Textdatei senden",
// "XModem/CRC &senden" and "XModem/CRC &empfangen" are greyed; they come back when it ends.
void ApplySendingJobMenuState(MenuItems& menu, bool jobRunning);

// "&Lokales Echo" is checked while local echo is on.
void ApplyLocalEchoCheck(MenuItems& menu, bool localEcho);

// "&Protokollieren" while a capture runs (enabled and checked) or after it stopped (greyed and
// unchecked), as the script's STARTLOG and STOPLOG leave it.
void ApplyCaptureItem(MenuItems& menu, bool capturing);

}  // namespace korvane
