/*
 * Works the directory dialog by keyboard and takes the window title as the sign that it is open or
 * gone. OpenDirectory comes first, since DialEntry needs the window it returns.
 */
#include "phone_directory.h"

#include "program_menu.h"

#include <X11/keysym.h>

namespace korvane::testing::e2e {

namespace {

constexpr int kOpenMs = 10000;
constexpr int kCloseMs = 5000;

}  // namespace

Window OpenDirectory(Display* d, const XTest& xtest, Window main) {
  if (!ChooseMenuItem(d, xtest, main, XK_d, XK_v)) return 0;
  Window dialog = 0;
  WaitFor([&] { return (dialog = FindWindow(d, "Verzeichnis")) != 0; }, kOpenMs);
  Sleep(300);  // the list takes the focus once the dialog is up
  return dialog;
}

bool DialEntry(Display* d, const XTest& xtest, Window directory, int row) {
  Focus(d, xtest, directory);
  // Home makes the row count from the top: row 2 is Home, then Down twice, whatever was selected
  // before.
  TapAndSettle(d, xtest, XK_Home);
  for (int i = 0; i < row; ++i) TapAndSettle(d, xtest, XK_Down);
  TapAndSettle(d, xtest, XK_Return);
  return WaitFor([&] { return FindWindow(d, "Verzeichnis") == 0; }, kCloseMs);
}

}  // namespace korvane::testing::e2e
