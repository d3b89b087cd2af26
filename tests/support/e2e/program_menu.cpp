#include "program_menu.h"

#include <X11/keysym.h>

namespace korvane::testing::e2e {

namespace {
// Time for the menu to open, and for a key to be taken, before the next key.
constexpr int kMenuOpensMs = 300;
constexpr int kKeyTakenMs = 150;
}  // namespace

bool QuitFromMenu(Display* d, const XTest& xtest, Window main, StartedProgram& program, int ms) {
  Focus(d, xtest, main);
  Sleep(kKeyTakenMs);
  Tap(d, xtest, XK_d, XK_Alt_L);
  Sleep(kMenuOpensMs);
  Tap(d, xtest, XK_b);
  Sleep(kKeyTakenMs);
  return program.Exited(ms);
}

}  // namespace korvane::testing::e2e
