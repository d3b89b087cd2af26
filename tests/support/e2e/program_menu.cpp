/*
 * Drives menus and the file dialog with faked keys and judges success by windows that appear or
 * go. A popup window is passed from step to step, and 0 stands for a step that failed, so a chain
 * of calls stops by itself.
 */
#include "program_menu.h"

#include <X11/keysym.h>

namespace korvane::testing::e2e {

Window OpenMenu(Display* d, const XTest& xtest, Window main, KeySym mnemonic) {
  Focus(d, xtest, main);
  Tap(d, xtest, mnemonic, XK_Alt_L);
  Window popup = 0;
  WaitFor([&] { return (popup = FindMenuPopup(d)) != 0; }, kMenuWaitMs);
  return popup;
}

Window NextMenu(Display* d, const XTest& xtest, Window open) {
  Tap(d, xtest, XK_Right);
  Window popup = 0;
  // The old popup may still be viewable just after the key, so it is left out of the search;
  // otherwise it would be taken for the new one.
  WaitFor([&] { return (popup = FindMenuPopup(d, open)) != 0; }, kMenuWaitMs);
  return popup;
}

bool ChooseItem(Display* d, const XTest& xtest, Window popup, KeySym item) {
  if (popup == 0) return false;
  Tap(d, xtest, item);
  return WaitFor([&] { return FindMenuPopup(d) == 0; }, kMenuWaitMs);
}

bool ChooseMenuItem(Display* d, const XTest& xtest, Window main, KeySym menu, KeySym item) {
  // When no menu opened, ChooseItem gets 0 and sends no key, so the letter does not land in the
  // main window.
  return ChooseItem(d, xtest, OpenMenu(d, xtest, main, menu), item);
}

bool NameFileInDialog(Display* d, const XTest& xtest, const std::string& path,
                      const std::function<void()>& whileAsked) {
  Window dialog = 0;
  WaitFor([&] { return (dialog = FindWindow(d, "Dateiwahl")) != 0; }, kMenuWaitMs);
  if (dialog == 0) return false;
  if (whileAsked) whileAsked();
  Focus(d, xtest, dialog);
  // Ctrl+A selects what the name field already holds, so that the typed path replaces it.
  TapAndSettle(d, xtest, XK_a, XK_Control_L);
  if (!TypeText(d, xtest, path)) return false;
  TapAndSettle(d, xtest, XK_Return);
  return WaitFor([&] { return FindWindow(d, "Dateiwahl") == 0; }, kMenuWaitMs);
}

bool QuitFromMenu(Display* d, const XTest& xtest, Window main, StartedProgram& program, int ms) {
  return ChooseMenuItem(d, xtest, main, XK_d, XK_b) && program.Exited(ms);
}

}  // namespace korvane::testing::e2e
