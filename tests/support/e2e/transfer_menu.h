// Choosing a command of the korvane program's "&Übertragung" menu from the outside, and naming
// its file in the dialog "Dateiwahl" that follows.
#pragma once

#include <functional>
#include <string>

#include "x_desktop.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace korvane::testing::e2e {

// The items' mnemonics.
inline constexpr KeySym kSendTextFileItem = XK_t;
inline constexpr KeySym kXmodemSendItem = XK_s;
inline constexpr KeySym kXmodemReceiveItem = XK_e;

// Opens "&Übertragung" (the menu right of "&Einstellungen") in `window`, chooses `item`, types
// `path` into "Dateiwahl" and confirms it. `whileAsked` runs while the dialog is open, when a
// transfer command already keeps the terminal off the line (a peer started then is not
// answered by the terminal). True once the dialog has closed again.
bool RunTransferMenuCommand(Display* d, const XTest& xtest, Window window, KeySym item,
                            const std::string& path, const std::function<void()>& whileAsked = {});

}  // namespace korvane::testing::e2e
