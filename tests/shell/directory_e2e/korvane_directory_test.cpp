// The phone directory of the real korvane program, end to end on an X display (Xvfb), against
// the modem emulator (tests/support/hayes_modem.py) on the far end of its line: two entries
// made in "Verzeichnis" with the Insert key and "Eintrag", both naming the login script
// LOGIN.SCR (built with the script model: wait for "login:", send the name, wait for
// "Passwort:", send the password, wait for the greeting, start the capture file, wait for the
// prompt after the remote lines, stop it).
//
// The first entry is dialled with "Wählen" (Return): the emulator must receive the init string,
// the dial command and the two answers byte for byte; the strip shows "CONNECT 2400", the
// connection indicator flashes, the monitor "Skript" opens and closes, and the capture file
// holds exactly the remote lines with CR LF. "Verbindung abbrechen" (Alt+h) then drops DTR,
// which the emulator sees and hangs up on. The second entry's number is busy: the monitor closes,
// the strip shows "BUSY" and nothing is captured. At the end KORVANE.STM holds both entries.
//
// Usage: korvane_directory_test <korvane> <python> <hayes_modem.py> [leak suppressions]
// (with DISPLAY set, for example by xvfb-run).
// Qt and the program's headers before Xlib, whose macros (Bool, Status, None) would break them.
#include <stdlib.h>
#include <sys/stat.h>

#include <QGuiApplication>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "directory/directory_file.h"
#include "support/e2e/checklist.h"
#include "support/e2e/home_files.h"
#include "support/e2e/modem_emulator.h"
#include "support/e2e/phone_directory.h"
#include "support/e2e/program_home.h"
#include "support/e2e/program_menu.h"
#include "support/e2e/started_program.h"
#include "support/e2e/strip_reader.h"
#include "support/e2e/x_desktop.h"
#include "support/temp_directory.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

namespace e2e = korvane::testing::e2e;
using e2e::FindWindow;
using e2e::Focus;
using e2e::OpenDirectory;
using e2e::Sleep;
using e2e::StartedProgram;
using e2e::TapAndSettle;
using e2e::WaitFor;
using e2e::XTest;
using korvane::testing::TempDirectory;

e2e::Checklist g_checks;

void Check(bool ok, const std::string& what) {
  g_checks.Check(ok, what);
}

constexpr const char* kGreeting = "Willkommen auf der Testbox";
constexpr const char* kNews = "Sie haben 2 neue Nachrichten.";
constexpr const char* kKnownNumber = "0301234";
constexpr const char* kBusyNumber = "0309999";

// The Insert key in the directory's list, the three texts typed into "Eintrag" and OK.
bool InsertEntry(Display* d, const XTest& xtest, Window directory, const std::string& name,
                 const std::string& number, const std::string& script) {
  Focus(d, xtest, directory);
  TapAndSettle(d, xtest, XK_Insert);
  Window entry = 0;
  WaitFor([&] { return (entry = FindWindow(d, "Eintrag")) != 0; }, 5000);
  if (entry == 0) return false;
  Sleep(200);
  Focus(d, xtest, entry);
  const std::string texts[] = {name, number, script};
  for (const std::string& text : texts) {
    if (!e2e::TypeText(d, xtest, text)) return false;
    TapAndSettle(d, xtest, XK_Tab);
  }
  TapAndSettle(d, xtest, XK_Return);
  return WaitFor([&] { return FindWindow(d, "Eintrag") == 0; }, 5000);
}

// What the connection indicator shows: it is green while connected, yellow in the connection
// flash and red (its cross) while not connected.
enum class Light { Unknown, Connected, Flash, NotConnected };

Light ConnectionLight(Display* d, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a)) return Light::Unknown;
  // The window's bottom right corner is the client area's; the icon is 32 x 32 at (W - 50,
  // H - 175).
  XImage* image = XGetImage(d, w, a.width - 50, a.height - 175, 32, 32, AllPlanes, ZPixmap);
  if (image == nullptr) return Light::Unknown;
  Light light = Light::Unknown;
  for (int y = 0; y < 32 && light == Light::Unknown; ++y) {
    for (int x = 0; x < 32 && light == Light::Unknown; ++x) {
      switch (XGetPixel(image, x, y) & 0xFFFFFF) {
        case 0xFFFF00:
          light = Light::Flash;
          break;
        case 0x008000:
          light = Light::Connected;
          break;
        case 0xFF0000:
          light = Light::NotConnected;
          break;
        default:
          break;
      }
    }
  }
  XDestroyImage(image);
  return light;
}

// Watches the program while a dial runs: whether the monitor came and went and the flash ran.
struct DialWatch {
  bool monitorShown = false;
  bool monitorClosed = false;
  bool flashed = false;
  Light last = Light::Unknown;

  // Looks every 10 ms until `done` holds or `ms` passed.
  void Until(Display* d, Window main, const std::function<bool()>& done, int ms) {
    WaitFor(
        [&] {
          const bool monitor = FindWindow(d, "Skript") != 0;
          monitorShown = monitorShown || monitor;
          monitorClosed = monitorShown && !monitor;
          last = ConnectionLight(d, main);
          flashed = flashed || last == Light::Flash;
          return done();
        },
        ms, 10);
  }
};

std::string Events(const std::string& path) {
  return TempDirectory::ReadAll(path);
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: %s <korvane> <python> <hayes_modem.py> [leak suppressions]\n",
                 argv[0]);
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  QGuiApplication app(argc, argv);  // the fonts the program draws with, on the same display
  XTest xtest;
  Display* display = e2e::OpenTestDisplay(xtest);
  if (display == nullptr) return 2;

  e2e::ProgramHome place;
  const std::string& home = place.Files();
  const std::string received = place.Beside("received");
  const std::string events = place.Beside("events");
  const std::string capture = home + "sitzung.log";
  using korvane::StatementKind;
  Check(e2e::SaveScriptFile(home + "LOGIN.SCR", {{StatementKind::WAITFOR, "login:"},
                                                 {StatementKind::PUTSTR, "gast"},
                                                 {StatementKind::WAITFOR, "Passwort:"},
                                                 {StatementKind::PUTSTR, "geheim"},
                                                 {StatementKind::WAITFOR, "Willkommen"},
                                                 {StatementKind::STARTLOG, "sitzung.log"},
                                                 {StatementKind::WAITFOR, "Befehl>"},
                                                 {StatementKind::STOPLOG, {}}}),
        "the login script is saved");

  e2e::ModemEmulator modem(argv[2], argv[3],
                           {"--connect", kKnownNumber, "--busy", kBusyNumber, "--text", kGreeting,
                            "--text", kNews, "--received", received, "--events", events});
  Check(modem.Ok(), "the modem emulator runs");
  if (!modem.Ok()) return g_checks.Finish();

  StartedProgram korvane(argv[1], place.Environment(modem.Device(), argc == 5 ? argv[4] : nullptr));

  Window main = 0;
  WaitFor([&] { return (main = FindWindow(display, "Korvane")) != 0; }, 15000);
  Check(main != 0, "the program runs");
  if (main == 0) return g_checks.Finish();
  Check(WaitFor([&] { return TempDirectory::ReadAll(received) == "ATE\r"; }, 5000),
        "the modem gets the init string");
  Sleep(500);
  const e2e::StripReader strip({"Status: CONNECT 2400", "Status: BUSY", "Status: NO CARRIER"});

  // Two entries: the second Insert puts its line in front of the first.
  Window directory = OpenDirectory(display, xtest, main);
  Check(directory != 0, "\"&Verzeichnis\" opens the directory");
  if (directory == 0) return g_checks.Finish();
  Check(InsertEntry(display, xtest, directory, "Testbox", kKnownNumber, "LOGIN"),
        "\"Eintrag\" takes the first entry");
  Check(InsertEntry(display, xtest, directory, "Besetzt", kBusyNumber, "LOGIN"),
        "\"Eintrag\" takes the second entry");

  // The first entry (the second line) dialled with "Wählen", the default button.
  Check(e2e::DialEntry(display, xtest, directory, 1), "\"Wählen\" closes the directory");
  DialWatch call;
  call.Until(
      display, main, [&] { return Exists(capture) && call.monitorClosed; }, 20000);
  call.Until(
      display, main, [&] { return Events(events).find("login gast") != std::string::npos; }, 5000);
  Check(call.monitorShown && call.monitorClosed, "the monitor \"Skript\" showed and closed");
  Check(call.flashed, "the connection indicator flashed");
  Check(call.last == Light::Connected, "the connection indicator shows the connection");
  std::string seen;
  WaitFor([&] { return (seen = strip.Read(display, main)) == "Status: CONNECT 2400"; }, 5000);
  Check(seen == "Status: CONNECT 2400", "the strip shows the connection (read: \"" + seen + "\")");
  const std::string lines = std::string(kGreeting) + "\r\n" + kNews + "\r\n";
  std::string captured;
  WaitFor([&] { return (captured = TempDirectory::ReadAll(capture)) == lines; }, 5000);
  Check(captured == lines,
        "the capture file holds the remote lines (" + std::to_string(captured.size()) + " bytes)");
  const std::string sent = std::string("ATE\rATDP") + kKnownNumber + "\rgast\rgeheim\r";
  Check(TempDirectory::ReadAll(received) == sent,
        "the modem received the dial and the login, byte for byte");

  // "Verbindung abbrechen" drops DTR while connected. Its menu item stays greyed after a dial
  // (only command 4 enables it); its accelerator Alt + "h" works all the same.
  Focus(display, xtest, main);
  TapAndSettle(display, xtest, XK_h, XK_Alt_L);
  Check(WaitFor([&] { return Events(events).find("dtr-drop\nhangup dtr\n") != std::string::npos; },
                5000),
        "\"Verbindung abbrechen\" (Alt+h) drops DTR and the modem hangs up");
  Check(WaitFor([&] { return ConnectionLight(display, main) == Light::NotConnected; }, 5000),
        "the connection indicator shows no connection");
  Check(WaitFor([&] { return strip.Read(display, main).empty(); }, 5000),
        "the strip's status field is empty again");
  Check(TempDirectory::ReadAll(received) == sent, "the hang-up sent nothing on the line");

  // The busy number: the monitor comes and goes, nothing is captured.
  std::remove(capture.c_str());
  directory = OpenDirectory(display, xtest, main);
  Check(directory != 0, "the directory opens again");
  if (directory == 0) return g_checks.Finish();
  Check(e2e::DialEntry(display, xtest, directory, 0), "\"Wählen\" dials the first line");
  DialWatch busy;
  busy.Until(
      display, main,
      [&] { return Events(events).find("busy ") != std::string::npos && busy.monitorClosed; },
      10000);
  Check(busy.monitorShown && busy.monitorClosed, "the monitor showed and closed on BUSY");
  WaitFor([&] { return (seen = strip.Read(display, main)) == "Status: BUSY"; }, 5000);
  Check(seen == "Status: BUSY", "the strip shows BUSY (read: \"" + seen + "\")");
  Check(!busy.flashed && busy.last == Light::NotConnected, "no connection was shown");
  Sleep(500);
  Check(!Exists(capture), "nothing was captured");
  Check(TempDirectory::ReadAll(received) == sent + "ATDP" + kBusyNumber + "\r",
        "the modem received the second dial");

  const bool ended = e2e::QuitFromMenu(display, xtest, main, korvane);
  Check(ended && korvane.ExitedWithZero(),
        "\"&Beenden\" ends the program (" + korvane.Describe() + ")");
  const korvane::LoadedDirectory saved = korvane::LoadDirectory(korvane::DirectoryFilePath(home));
  bool both = saved.directory->Count() == 2;
  const char* names[] = {"Besetzt", "Testbox"};
  const char* numbers[] = {kBusyNumber, kKnownNumber};
  for (int i = 0; both && i < 2; ++i) {
    const korvane::DirectoryEntry& e = saved.directory->At(i);
    both = e.Name() == korvane::OwnedText(names[i]) &&
           e.Phone() == korvane::OwnedText(numbers[i]) &&
           e.ScriptName() == korvane::OwnedText("LOGIN");
  }
  Check(both, "KORVANE.STM holds both entries");
  XCloseDisplay(display);
  return g_checks.Finish();
}
