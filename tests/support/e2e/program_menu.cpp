#include "program_menu.h"

#include <X11/keysym.h>

namespace korvane::testing::e2e {

bool QuitFromMenu(Display* d, const XTest& xtest, Window main, StartedProgram& program, int ms) {
  Focus(d, xtest, main);
  Sleep(kSettleMs);
  if (OpenMenu(d, xtest, XK_d) == 0) return false;
  TapAndSettle(d, xtest, XK_b);
  return program.Exited(ms);
}

}  // namespace korvane::testing::e2e
