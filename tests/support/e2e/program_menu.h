// Ending the real korvane program from the outside as a user does: "&Datei" > "&Beenden" in
// its main window.
#pragma once

#include <X11/Xlib.h>

#include "started_program.h"
#include "x_desktop.h"

namespace korvane::testing::e2e {

// Gives the main window the focus, chooses "&Datei" > "&Beenden" and waits up to `ms` for the
// program to end; true once it has ended (see StartedProgram::ExitedWithZero for how).
bool QuitFromMenu(Display* d, const XTest& xtest, Window main, StartedProgram& program,
                  int ms = 15000);

}  // namespace korvane::testing::e2e
