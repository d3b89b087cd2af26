// Starts the demo system (demo/demo_system.py) on this machine and the real korvane program on
// an X display (Xvfb) in a demo home made by korvane_demo_home, with COM1 mapped to the
// built-in modem and no serial device at all, and works the program from the outside: the
// entry "Demo" dialled from "&Verzeichnis", its login script logging in and capturing the news
// pages, an XMODEM download from the demo system and the hang-up, then "&Beenden". The demo
// system notes each event of its session in a log, which is how the test follows the far end.
//
// Usage: korvane_modem_test <korvane> <korvane_demo_home> <demo_system.py> <offered file>
//                           [leak suppressions]                          (with DISPLAY set)
// The demo's texts before Xlib, whose macros (Status, Bool, None) would break their headers.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/demo_login.h"
#include "support/e2e/checklist.h"
#include "support/e2e/phone_directory.h"
#include "support/e2e/program_home.h"
#include "support/e2e/program_menu.h"
#include "support/e2e/started_program.h"
#include "support/e2e/transfer_menu.h"
#include "support/e2e/x_desktop.h"
#include "support/temp_directory.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

namespace e2e = korvane::testing::e2e;
namespace demo = korvane::demo;
using e2e::FindWindow;
using e2e::Focus;
using e2e::Sleep;
using e2e::StartedProgram;
using e2e::TapAndSettle;
using e2e::WaitFor;
using e2e::XTest;

constexpr int kSessionMs = 30000;

e2e::Checklist g_checks;

void Check(bool ok, const std::string& what) {
  g_checks.Check(ok, what);
}

std::string ReadFile(const std::string& path) {
  return korvane::testing::TempDirectory::ReadAll(path);
}

// Types a line into the terminal window: the text and the Enter key.
void TypeLine(Display* d, const XTest& xtest, Window window, std::string_view text) {
  Focus(d, xtest, window);
  e2e::TypeText(d, xtest, std::string(text));
  TapAndSettle(d, xtest, XK_Return);
}

// The demo system's log of events, waited on line by line.
class DemoLog {
 public:
  explicit DemoLog(std::string path) : path_(std::move(path)) {}
  // Waits until the log holds the line `event`.
  bool Saw(const std::string& event, int ms) const {
    return WaitFor([&] { return ReadFile(path_).find(event + "\n") != std::string::npos; }, ms,
                   100);
  }
  std::string Text() const { return ReadFile(path_); }

 private:
  std::string path_;
};

// Dials the demo system from "&Datei" > "&Verzeichnis": its one entry "Demo" with "Wählen",
// the default button. The entry's login script logs in, captures the news pages into the
// capture file and stops; returns once the monitor "Skript" has shown and closed again.
bool CallDemo(Display* d, const XTest& xtest, Window window, const DemoLog& log,
              const std::string& capture) {
  const Window directory = e2e::OpenDirectory(d, xtest, window);
  Check(directory != 0, "\"&Verzeichnis\" opens the directory");
  if (directory == 0) return false;
  Check(e2e::DialEntry(d, xtest, directory, 0), "\"Wählen\" closes the directory");

  bool monitorShown = false;
  WaitFor([&] { return (monitorShown = FindWindow(d, "Skript") != 0); }, 10000, 50);
  Check(monitorShown, "the monitor \"Skript\" shows the login script");
  Check(log.Saw("connected", kSessionMs), "the modem connects to the demo system");
  Check(log.Saw("login gast", kSessionMs), "the script logs in");
  Check(log.Saw("news", kSessionMs), "the script pages through the news");
  const bool monitorClosed = WaitFor([&] { return FindWindow(d, "Skript") == 0; }, kSessionMs);
  Check(monitorClosed, "the script ends and its monitor closes");
  return monitorClosed && !ReadFile(capture).empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr,
                 "usage: %s <korvane> <korvane_demo_home> <demo_system.py> <offered file> "
                 "[leak suppressions]\n",
                 argv[0]);
    return 2;
  }
  const std::string program = argv[1], makeHome = argv[2], demoSystem = argv[3], offered = argv[4];
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  XTest xtest;
  Display* display = e2e::OpenTestDisplay(xtest);
  if (display == nullptr) return 2;

  e2e::ProgramHome place;
  const std::string& folder = place.Folder();
  const std::string& home = place.Files();

  // The far end: the demo system on a free port.
  const std::string portFile = folder + "port";
  const DemoLog log(folder + "demo.log");
  StartedProgram server("/usr/bin/env",
                        {"python3", demoSystem, "--file", offered, "--port-file", portFile, "--log",
                         folder + "demo.log"},
                        {});
  std::string port;
  WaitFor([&] { return !(port = ReadFile(portFile)).empty(); }, 15000);
  Check(!port.empty(), "the demo system listens");
  if (port.empty()) return 1;
  while (!port.empty() && (port.back() == '\n')) port.pop_back();

  // The home, as run.sh --demo makes it.
  StartedProgram prepare(makeHome, {home, port}, {});
  Check(prepare.Exited(15000) && prepare.ExitedWithZero(), "korvane_demo_home prepares the home");

  // No KORVANE_COM1: the port comes from the home's KORVANE.INI.
  unsetenv("KORVANE_COM1");
  StartedProgram korvane(program, place.Environment("", argc == 6 ? argv[5] : nullptr));
  Window window = 0;
  WaitFor([&] { return (window = FindWindow(display, "Korvane")) != 0; }, 15000);
  Check(window != 0, "the program runs");
  if (window == 0) return 1;
  Sleep(1000);
  Check(FindWindow(display, "Fehler") == 0, "COM1 opens: the built-in modem, no serial device");

  const std::string capture = home + std::string(demo::kDemoCaptureName);
  if (CallDemo(display, xtest, window, log, capture)) {
    const std::string captured = ReadFile(capture);
    Check(captured.find("Neuigkeiten, Seite 3 von 3\r\n") != std::string::npos &&
              captured.find("Hauptmen\xFC") != std::string::npos,
          "the capture holds the news pages, in the program's character set (" +
              std::to_string(captured.size()) + " bytes)");
  }

  // The download: "D" at the demo system's menu, then "XModem/CRC empfangen".
  TypeLine(display, xtest, window, "D");
  Check(log.Saw("download offered", kSessionMs), "the demo system offers its file");
  const std::string received = home + "DEMODATEI.TXT";
  Check(e2e::RunTransferMenuCommand(display, xtest, window, e2e::kXmodemReceiveItem, received),
        "\"XModem/CRC empfangen\" takes the name");
  Check(log.Saw("download ok", 60000), "the demo system sent the whole file");
  Sleep(500);
  Check(!ReadFile(offered).empty() && ReadFile(received) == ReadFile(offered),
        "the file arrived exactly (" + std::to_string(ReadFile(received).size()) + " bytes)");

  // The hang-up (Alt+h): DTR dropped, the demo system sees the line go.
  Sleep(1000);
  Focus(display, xtest, window);
  TapAndSettle(display, xtest, XK_h, XK_Alt_L);
  Check(log.Saw("closed", 10000), "the hang-up ends the connection");

  const bool ended = e2e::QuitFromMenu(display, xtest, window, korvane);
  Check(ended && korvane.ExitedWithZero(),
        "\"&Beenden\" ends the program (" + korvane.Describe() + ")");
  std::printf("demo system's log:\n%s", log.Text().c_str());
  XCloseDisplay(display);
  server.Kill();
  return g_checks.Finish();
}
