// The korvane program's menus worked from the outside as a user does: a menu of the main
// window's menu bar opened by its mnemonic (Alt and the letter), an item chosen by its own,
// a path named in the file dialog "Dateiwahl" that a command opens, and the end by
// "&Datei" > "&Beenden". Each step waits for what it brings about (the menu's popup showing,
// going, the dialog showing, closing), not for a time.
#pragma once

#include <functional>
#include <string>

#include "started_program.h"
#include "x_desktop.h"

#include <X11/Xlib.h>

namespace korvane::testing::e2e {

// How long a menu or the file dialog may take to show or to go.
inline constexpr int kMenuWaitMs = 10000;

// Gives the main window the focus and opens its menu `mnemonic` (Alt+mnemonic); the menu's
// popup, or 0 when none showed.
Window OpenMenu(Display* d, const XTest& xtest, Window main, KeySym mnemonic);
// From the open menu `open`, the menu to its right (the Right key); its popup, or 0.
Window NextMenu(Display* d, const XTest& xtest, Window open);
// Chooses the item `item` (its mnemonic) of the open menu `popup`; true once the popup went.
bool ChooseItem(Display* d, const XTest& xtest, Window popup, KeySym item);
// OpenMenu, then ChooseItem.
bool ChooseMenuItem(Display* d, const XTest& xtest, Window main, KeySym menu, KeySym item);

// Waits for the file dialog "Dateiwahl", runs `whileAsked` (if any) while it is open, types
// `path` into it and confirms it; true once the dialog has closed again.
bool NameFileInDialog(Display* d, const XTest& xtest, const std::string& path,
                      const std::function<void()>& whileAsked = {});

// Chooses "&Datei" > "&Beenden" in the main window and waits up to `ms` for the program to
// end; true once it has ended (see StartedProgram::ExitedWithZero for how).
bool QuitFromMenu(Display* d, const XTest& xtest, Window main, StartedProgram& program,
                  int ms = 15000);

}  // namespace korvane::testing::e2e
