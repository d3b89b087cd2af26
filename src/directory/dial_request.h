// What dialling a directory entry hands to the main window: the number to dial and the script
// to run once connected, in the session state. The main window's DialNumber handler then
// dials and loads the script.
#pragma once

#include "directory/directory_entry.h"
#include "session/session_state.h"

namespace korvane {

// NumberToDial := the entry's whole number (empty without one), ScriptToRun := the first 8
// characters of its script name (empty without one). A number longer than NumberToDial holds
// is refused, since a cut number would call someone else: false, and the session is left as
// it was.
bool PrepareDial(const DirectoryEntry& entry, SessionState& session);

}  // namespace korvane
