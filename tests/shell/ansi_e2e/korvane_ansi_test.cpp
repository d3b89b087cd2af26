// The ANSI display of the real korvane program, end to end on an X display (Xvfb): started
// with "Terminal=ANSI" in KORVANE.INI, it meets a remote system that clears the screen, draws
// a menu box in colours with box-drawing and block characters and asks for the cursor's place
// to find out whether the terminal understands ANSI. The answer goes out on the line, the
// window shows the menu's colours, the cursor and function keys send their VT sequences, and
// the profile keeps the display at the end.
//
// Usage: korvane_ansi_test <path of korvane> [leak suppressions]
// (with DISPLAY set, for example by xvfb-run).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/e2e/checklist.h"
#include "support/e2e/program_home.h"
#include "support/e2e/started_program.h"
#include "support/e2e/x_desktop.h"
#include "support/temp_directory.h"

namespace {

namespace e2e = korvane::testing::e2e;
using e2e::FindWindow;
using e2e::PtyLine;
using e2e::Sleep;
using e2e::StartedProgram;
using e2e::WaitFor;
using e2e::XTest;

e2e::Checklist g_checks;

void Check(bool ok, const std::string& what) {
  g_checks.Check(ok, what);
}

// The colours of the menu as the display shows them.
constexpr unsigned long kBlue = 0x0000AA;
constexpr unsigned long kYellow = 0xFFFF55;
constexpr unsigned long kRed = 0xAA0000;

// The remote system's menu: 30 columns by 8 rows of double-lined box in white on blue, its
// title in yellow, a bar of red blocks and shades below it, then the cursor report's question
// with the cursor put in the middle of the box.
std::string MenuScreen() {
  const std::string top = "\xC9" + std::string(28, '\xCD') + "\xBB";
  const std::string side = "\xBA" + std::string(28, ' ') + "\xBA";
  const std::string bottom = "\xC8" + std::string(28, '\xCD') + "\xBC";
  std::string screen = "\x1b[0m\x1b[2J\x1b[H\x1b[1;37;44m";
  for (int row = 0; row < 8; ++row) {
    screen += "\x1b[" + std::to_string(3 + row) + ";11H";
    screen += row == 0 ? top : row == 7 ? bottom : side;
  }
  screen += "\x1b[4;20H\x1b[33mHAUPTMEN\x9A\x1b[6;14H\x1b[37m[1] Nachrichten";
  screen += "\x1b[7;14H[2] Dateien\x1b[8;14H[G] Abmelden";
  screen += "\x1b[0;31m\x1b[12;11H" + std::string(20, '\xDB') + std::string(10, '\xB1');
  screen += "\x1b[0m\x1b[8;27H\x1b[6n";
  return screen;
}

// The pixels of each colour in the window.
std::map<unsigned long, int> Colours(Display* d, Window w) {
  std::map<unsigned long, int> counts;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(d, w, &attributes)) return counts;
  XImage* image = XGetImage(d, w, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (image == nullptr) return counts;
  for (int y = 0; y < attributes.height; ++y) {
    for (int x = 0; x < attributes.width; ++x) ++counts[XGetPixel(image, x, y) & 0xFFFFFF];
  }
  XDestroyImage(image);
  return counts;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s <korvane> [leak suppressions]\n", argv[0]);
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  XTest xtest;
  Display* display = e2e::OpenTestDisplay(xtest);
  if (display == nullptr) return 2;

  e2e::ProgramHome place;
  const std::string home = place.Files();
  korvane::testing::TempDirectory::WriteAll(home + "KORVANE.INI", "[Korvane]\nTerminal=ANSI\n");
  PtyLine line;
  if (!line.Ok()) return 2;
  StartedProgram korvane(argv[1], place.Environment(line.Device(), argc == 3 ? argv[2] : nullptr));

  Window main = 0;
  WaitFor([&] { return (main = FindWindow(display, "Korvane")) != 0; }, 15000);
  Check(main != 0, "the program runs");
  if (main == 0) return 1;
  Check(line.ReadFor("ATE\r", 5000) == "ATE\r", "the init string goes out");
  Sleep(500);

  const std::string screen = MenuScreen();
  Check(write(line.Master(), screen.data(), screen.size()) == static_cast<ssize_t>(screen.size()),
        "the remote system draws its menu");
  const std::string answered = "ATE\r\x1b[8;27R";
  Check(line.ReadFor(answered, 5000) == answered,
        "the cursor report is answered with the cursor's row and column");

  std::map<unsigned long, int> colours;
  WaitFor(
      [&] {
        colours = Colours(display, main);
        return colours[kBlue] > 2000 && colours[kYellow] > 10 && colours[kRed] > 500;
      },
      5000, 100);
  Check(colours[kBlue] > 2000,
        "the box shows its blue (" + std::to_string(colours[kBlue]) + " pixels)");
  Check(colours[kYellow] > 10,
        "the title shows in yellow (" + std::to_string(colours[kYellow]) + ")");
  Check(colours[kRed] > 500,
        "the bar of blocks shows in red (" + std::to_string(colours[kRed]) + ")");

  e2e::Focus(display, xtest, main);
  Sleep(200);
  e2e::Tap(display, xtest, XK_Up);
  e2e::Tap(display, xtest, XK_F1);
  e2e::Tap(display, xtest, XK_Delete);
  e2e::Tap(display, xtest, XK_g);
  const std::string keys = answered + "\x1b[A\x1bOP\x1b[3~g";
  Check(line.ReadFor(keys, 5000) == keys, "Up, F1, Delete and a letter go out as VT sequences");

  e2e::Tap(display, xtest, XK_d, XK_Alt_L);
  Sleep(300);
  e2e::Tap(display, xtest, XK_b);
  const bool ended = korvane.Exited(15000);
  Check(ended && korvane.ExitedWithZero(),
        "\"&Beenden\" ends the program (" + korvane.Describe() + ")");
  Check(korvane::testing::TempDirectory::ReadAll(home + "KORVANE.INI").find("Terminal=ANSI\n") !=
            std::string::npos,
        "KORVANE.INI keeps the ANSI display");
  XCloseDisplay(display);
  return g_checks.Finish();
}
