#include "program_menu.h"

#include <X11/keysym.h>

namespace korvane::testing::e2e {

namespace {
// Time for the menu to open before its item's key.
constexpr int kMenuOpensMs = 300;
}  // namespace

bool QuitFromMenu(Display* d, const XTest& xtest, Window main, StartedProgram& program, int ms) {
  Focus(d, xtest, main);
  Sleep(kSettleMs);
  Tap(d, xtest, XK_d, XK_Alt_L);
  Sleep(kMenuOpensMs);
  TapAndSettle(d, xtest, XK_b);
  return program.Exited(ms);
}

}  // namespace korvane::testing::e2e
