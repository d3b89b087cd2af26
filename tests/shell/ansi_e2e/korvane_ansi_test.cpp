// The ANSI display of the real korvane program, end to end on an X display (Xvfb): started
// with "Terminal=ANSI" in KORVANE.INI, it meets a remote system that clears the screen, draws
// a menu box in colours with box-drawing and block characters and asks for the cursor's place
// to find out whether the terminal understands ANSI. The answer goes out on the line, the
// window shows the menu's colours, the cursor and function keys send their VT sequences.
//
// Then the entry of the home's phone directory is dialled from "&Verzeichnis", the test
// playing the modem: it takes the dial command, answers "CONNECT 2400" and the remote draws
// its menu again. The entry's script waits for the menu's title and answers with a choice: the
// choice arrives only after the menu, so the script saw the title through the ANSI display's
// text, and the monitor "Skript" shows and closes. The profile keeps the display at the end.
//
// Usage: korvane_ansi_test <path of korvane> [leak suppressions]
// (with DISPLAY set, for example by xvfb-run).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/charset.h"
#include "support/e2e/checklist.h"
#include "support/e2e/home_files.h"
#include "support/e2e/phone_directory.h"
#include "support/e2e/program_home.h"
#include "support/e2e/program_menu.h"
#include "support/e2e/started_program.h"
#include "support/e2e/x_desktop.h"
#include "support/temp_directory.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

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

// The entry dialled, and its script.
constexpr const char* kNumber = "0301234";
constexpr const char* kScriptName = "MENUE";
// What the script waits for: the menu's title, in one colour. The script sees the screen's text
// without its sequences as one line (cursor moves make no line end), and a line keeps its first
// 255 characters: the title lies within them, the items below it do not.
constexpr const char* kTitle = "HAUPTMENÜ";
// The choice the script sends once it has seen the title: "1" and a carriage return.
constexpr const char* kChoice = "1";
// The cursor report's answer: the cursor stands at row 8, column 27.
constexpr const char* kCursorAnswer = "\x1b[8;27R";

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

// The remote system hangs up: the modem's result on a line of its own.
bool CarrierLost(const PtyLine& line) {
  const std::string text = "\r\nNO CARRIER\r\n";
  return write(line.Master(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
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
  const std::string& home = place.Files();
  korvane::testing::TempDirectory::WriteAll(
      home + "KORVANE.INI",
      "[Korvane]\nTerminal=ANSI\n" + korvane::Utf8ToAnsi("Wähl-Präfix") + "=ATDT\n");
  using korvane::StatementKind;
  const std::string title = korvane::Utf8ToAnsi(kTitle);
  Check(e2e::SaveScriptFile(home + kScriptName + ".SCR",
                            {{StatementKind::WAITFOR, title}, {StatementKind::PUTSTR, kChoice}}),
        "the script is saved");
  Check(e2e::SaveDirectoryFile(home, {{"Mailbox", kNumber, kScriptName}}),
        "the phone directory is saved");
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
  const std::string answered = std::string("ATE\r") + kCursorAnswer;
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
  // "g" logs off: the remote system hangs up.
  Check(CarrierLost(line), "the modem reports the lost carrier");
  Sleep(300);

  // The directory's entry dialled; the test is the modem now.
  const Window directory = e2e::OpenDirectory(display, xtest, main);
  Check(directory != 0, "\"&Verzeichnis\" opens the directory");
  if (directory != 0) {
    Check(e2e::DialEntry(display, xtest, directory, 0), "\"Wählen\" closes the directory");
    bool monitorShown = false;
    bool monitorClosed = false;
    const auto watchMonitor = [&] {
      const bool shown = FindWindow(display, "Skript") != 0;
      monitorShown = monitorShown || shown;
      monitorClosed = monitorShown && !shown;
    };
    const std::string dialled = keys + "ATDT" + kNumber + "\r";
    Check(line.ReadFor(dialled, 5000) == dialled, "the dial command goes out");
    WaitFor(
        [&] {
          watchMonitor();
          return monitorShown;
        },
        5000, 50);
    const std::string connect = "CONNECT 2400\r\n";
    Check(write(line.Master(), connect.data(), connect.size()) ==
              static_cast<ssize_t>(connect.size()),
          "the modem connects");
    Check(line.ReadFor(dialled + kChoice, 500) == dialled,
          "the script waits while the menu is not there");

    Check(write(line.Master(), screen.data(), screen.size()) == static_cast<ssize_t>(screen.size()),
          "the remote system draws its menu again");
    // The answer goes out as the screen takes the menu, the script's choice when the line is
    // next idle; the order is not the test's business.
    const std::string choice = std::string(kChoice) + "\r";
    const std::string sent = line.ReadFor(dialled + kCursorAnswer + choice, 5000);
    const std::string after = sent.substr(std::min(sent.size(), dialled.size()));
    Check(after == kCursorAnswer + choice || after == choice + kCursorAnswer,
          "the cursor report is answered and the script sends its choice after the menu");
    WaitFor(
        [&] {
          watchMonitor();
          return monitorClosed;
        },
        10000, 50);
    Check(monitorShown && monitorClosed, "the monitor \"Skript\" showed and closed");
    Check(CarrierLost(line), "the remote system hangs up");
    Sleep(300);
  }

  const bool ended = e2e::QuitFromMenu(display, xtest, main, korvane);
  Check(ended && korvane.ExitedWithZero(),
        "\"&Beenden\" ends the program (" + korvane.Describe() + ")");
  Check(korvane::testing::TempDirectory::ReadAll(home + "KORVANE.INI").find("Terminal=ANSI\n") !=
            std::string::npos,
        "KORVANE.INI keeps the ANSI display");
  XCloseDisplay(display);
  return g_checks.Finish();
}
