// The one QApplication of a test program (offscreen), made on first use and kept to the end of
// the process: destroying it after the test devices of QTest crashes in Qt's exit handlers. It
// has the program's style and dialog face, so the windows look as in the program.
#pragma once

#include <QApplication>

#include "toolkit/dialog_style.h"

namespace korvane::testing {

inline QApplication& TestApp() {
  static int argc = 1;
  static char name[] = "korvane_ui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    auto* made = new QApplication(argc, argv);
    UseProgramStyle();
    return made;
  }();
  return *app;
}

}  // namespace korvane::testing
