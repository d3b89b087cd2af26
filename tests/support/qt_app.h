// The one QApplication of a test program (offscreen), made on first use and kept to the end of
// the process: destroying it after the test devices of QTest crashes in Qt's exit handlers.
#pragma once

#include <QApplication>

namespace korvane::testing {

inline QApplication& TestApp() {
  static int argc = 1;
  static char name[] = "korvane_ui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace korvane::testing
