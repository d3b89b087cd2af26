// The real korvane program on a line whose device goes away, checked from the outside: COM1 is
// a link to a pseudo-terminal; when its other end closes, the program says
// "Schnittstellen-Fehler"; OK in "Schnittstellen-Parameter" while the device is gone tells the
// user again ("Fehler") as a failed first open does; once a device is back behind the link, OK
// opens it, and typed keys reach it.
//
// Usage: korvane_port_test <path of korvane> [leak suppressions]
// (with DISPLAY set, for example by xvfb-run).
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/e2e/checklist.h"
#include "support/e2e/program_home.h"
#include "support/e2e/program_menu.h"
#include "support/e2e/started_program.h"
#include "support/e2e/x_desktop.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

namespace e2e = korvane::testing::e2e;
using e2e::FindWindow;
using e2e::TapAndSettle;
using e2e::WaitFor;

e2e::Checklist g_checks;

void Check(bool ok, const std::string& what) {
  g_checks.Check(ok, what);
}

Window WaitForWindow(Display* d, const std::string& title, int ms = 15000) {
  Window w = 0;
  WaitFor([&] { return (w = FindWindow(d, title)) != 0; }, ms);
  return w;
}

// Answers the message box `title` with Return; false when none came.
bool Confirm(Display* d, const e2e::XTest& xtest, const std::string& title) {
  const Window box = WaitForWindow(d, title, 10000);
  if (box == 0) return false;
  e2e::Focus(d, xtest, box);
  TapAndSettle(d, xtest, XK_Return);
  return WaitFor([&] { return FindWindow(d, title) == 0; }, 5000);
}

// "&Einstellungen" > "&Schnittstelle", then OK as it stands.
bool PortSettingsOk(Display* d, const e2e::XTest& xtest, Window main) {
  e2e::Focus(d, xtest, main);
  TapAndSettle(d, xtest, XK_e, XK_Alt_L);
  TapAndSettle(d, xtest, XK_s);
  const Window dialog = WaitForWindow(d, "Schnittstellen-Parameter", 10000);
  if (dialog == 0) return false;
  e2e::Focus(d, xtest, dialog);
  TapAndSettle(d, xtest, XK_Return);
  return WaitFor([&] { return FindWindow(d, "Schnittstellen-Parameter") == 0; }, 5000);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s <korvane> [leak suppressions]\n", argv[0]);
    return 2;
  }
  const std::string program = argv[1];
  e2e::XTest xtest;
  Display* d = e2e::OpenTestDisplay(xtest);
  if (d == nullptr) return 2;

  e2e::ProgramHome place;
  const std::string link = place.Beside("com1");
  auto line = std::make_unique<e2e::PtyLine>();
  if (!line->Ok()) return 2;
  std::filesystem::create_symlink(line->Device(), link);

  e2e::StartedProgram korvane(program, place.Environment(link, argc == 3 ? argv[2] : nullptr));
  Check(line->ReadFor("ATE\r", 15000).find("ATE\r") != std::string::npos,
        "the modem on the first line receives the init string");
  const Window main = WaitForWindow(d, "Korvane");
  Check(main != 0, "the main window \"Korvane\" is shown");
  if (main == 0) return g_checks.Finish();

  // The device goes away.
  line.reset();
  std::filesystem::remove(link);
  Check(Confirm(d, xtest, "Fehler"), "the lost device is told (\"Schnittstellen-Fehler\")");

  // OK while it is gone: told again, as at a failed start.
  Check(PortSettingsOk(d, xtest, main), "\"Schnittstellen-Parameter\" closes with OK");
  Check(Confirm(d, xtest, "Fehler"),
        "OK while the device is gone says that the port cannot be opened (\"Fehler\")");

  // A device behind the link again: OK opens it, and typed keys go out on it.
  e2e::PtyLine second;
  std::filesystem::create_symlink(second.Device(), link);
  Check(PortSettingsOk(d, xtest, main), "\"Schnittstellen-Parameter\" closes with OK again");
  e2e::Focus(d, xtest, main);
  for (KeySym key : {XK_a, XK_t, XK_Return}) TapAndSettle(d, xtest, key);
  const std::string typed = second.ReadFor("at\r", 5000);
  Check(typed.find("at\r") != std::string::npos,
        "typed keys reach the device opened again (" + std::to_string(typed.size()) + " bytes)");
  Check(FindWindow(d, "Fehler") == 0, "with the device back, OK opens it without a message");

  const bool ended = e2e::QuitFromMenu(d, xtest, main, korvane);
  Check(ended && korvane.ExitedWithZero(),
        "\"&Beenden\" ends the program (" + korvane.Describe() + ")");
  if (!ended) korvane.Kill();
  XCloseDisplay(d);
  return g_checks.Finish();
}
