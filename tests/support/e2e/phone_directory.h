// The korvane program's phone directory worked from the outside: "&Datei" > "&Verzeichnis"
// opened from the main window, and an entry dialled with "Wählen", the dialog's default button.
#pragma once

#include "x_desktop.h"

#include <X11/Xlib.h>

namespace korvane::testing::e2e {

// Opens "&Datei" > "&Verzeichnis" in the main window; the dialog's window, or 0 when it did
// not show within 10 s.
Window OpenDirectory(Display* d, const XTest& xtest, Window main);

// Selects the entry on line `row` (0 is the first) of the open directory and dials it with
// Return ("Wählen"); true once the dialog has closed.
bool DialEntry(Display* d, const XTest& xtest, Window directory, int row);

}  // namespace korvane::testing::e2e
