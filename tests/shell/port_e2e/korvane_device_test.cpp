// The real korvane program given its device and rate on the command line, checked from the
// outside: `korvane --device LINK --rate 57600 --home FILES` with nothing of the program's in the
// environment and no KORVANE.INI talks to the far end at once, at that rate, both ways. Then the
// device goes away (the pseudo-terminal closes and the link goes): the strip says so and
// "Schnittstellen-Fehler" comes once; a new pseudo-terminal behind the same link is opened again
// by itself at the same rate, the strip says so, and typed keys reach it.
//
// Usage: korvane_device_test <path of korvane> [leak suppressions]
// (with DISPLAY set, for example by xvfb-run).
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/e2e/checklist.h"
#include "support/e2e/program_home.h"
#include "support/e2e/program_menu.h"
#include "support/e2e/started_program.h"
#include "support/e2e/strip_reader.h"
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

speed_t LineSpeed(const e2e::PtyLine& line) {
  termios t{};
  return tcgetattr(line.Master(), &t) == 0 ? cfgetospeed(&t) : B0;
}

bool Send(const e2e::PtyLine& line, const std::string& text) {
  return ::write(line.Master(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s <korvane> [leak suppressions]\n", argv[0]);
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const std::string program = argv[1];
  // Nothing of the program's from the test's own environment.
  for (const char* name : {"KORVANE_HOME", "KORVANE_COM1", "KORVANE_COM2"}) unsetenv(name);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  int qtArgc = 1;
  QGuiApplication app(qtArgc, argv);  // the fonts the program draws with, on the same display
  e2e::XTest xtest;
  Display* d = e2e::OpenTestDisplay(xtest);
  if (d == nullptr) return 2;

  e2e::ProgramHome place;
  const std::string link = place.Beside("adapter");
  auto line = std::make_unique<e2e::PtyLine>();
  if (!line->Ok()) return 2;
  std::filesystem::create_symlink(line->Device(), link);

  std::vector<std::string> environment = {"XDG_RUNTIME_DIR=" + place.Beside("run"),
                                          "HOME=" + place.Beside("user"), "QT_QPA_PLATFORM=xcb"};
  if (argc == 3) environment.push_back(std::string("LSAN_OPTIONS=suppressions=") + argv[2]);
  std::filesystem::create_directory(place.Beside("run"));
  e2e::StartedProgram korvane(
      program, {"--device", link, "--rate", "57600", "--home", place.Files()}, environment);

  Check(line->ReadFor("ATE\r", 15000).find("ATE\r") != std::string::npos,
        "the device named on the command line receives the init string");
  Check(LineSpeed(*line) == B57600, "the line runs at the rate of the command line, 57600");
  Window main = 0;
  WaitFor([&] { return (main = FindWindow(d, "Korvane")) != 0; }, 15000);
  Check(main != 0, "the main window \"Korvane\" is shown");
  if (main == 0) return g_checks.Finish();
  Check(!std::filesystem::exists(place.Files() + "KORVANE.INI"),
        "no KORVANE.INI was there to name the device");

  const std::string device = " (" + link + ")";
  const std::string gone = "Status: Gerät getrennt: COM1" + device;
  const std::string back = "Status: Verbunden: COM1" + device;
  const std::string connect = "Status: CONNECT 57600";
  const e2e::StripReader strip({connect, gone, back});
  // A dial goes out, and the far end's answer comes back into the strip.
  Window dial = 0;
  if (e2e::ChooseMenuItem(d, xtest, main, XK_w, XK_w))  // "&Wählen" > "&Wähle"
    WaitFor([&] { return (dial = FindWindow(d, "Wähle")) != 0; }, 10000);
  Check(dial != 0, "\"&Wähle\" opens its dialog");
  if (dial != 0) {
    e2e::Focus(d, xtest, dial);
    for (KeySym digit : {XK_0, XK_1, XK_2, XK_3}) TapAndSettle(d, xtest, digit);
    TapAndSettle(d, xtest, XK_Return);
  }
  Check(line->ReadFor("ATDP0123\r", 10000).find("ATDP0123\r") != std::string::npos,
        "the dial goes out on the device");
  Check(Send(*line, "CONNECT 57600\r\n") &&
            WaitFor([&] { return strip.Read(d, main) == connect; }, 10000),
        "what the far end answers arrives (\"" + connect + "\" in the strip)");

  // The device goes away: told in the strip and by one message.
  line.reset();
  std::filesystem::remove(link);
  Window box = 0;
  Check(WaitFor([&] { return (box = FindWindow(d, "Fehler")) != 0; }, 10000),
        "the lost device is told (\"Schnittstellen-Fehler\")");
  Check(WaitFor([&] { return strip.Read(d, main) == gone; }, 10000),
        "the strip says the device is gone (" + strip.Read(d, main) + ")");
  if (box != 0) {
    e2e::Focus(d, xtest, box);
    TapAndSettle(d, xtest, XK_Return);
    Check(WaitFor([&] { return FindWindow(d, "Fehler") == 0; }, 5000),
          "the message closes with Return");
  }

  // The same path again: opened by itself, with the same rate; typed keys reach it.
  e2e::PtyLine second;
  std::filesystem::create_symlink(second.Device(), link);
  const auto plugged = std::chrono::steady_clock::now();
  // The new line's settings change once the program has it open: raw, at the same rate.
  Check(WaitFor([&] { return LineSpeed(second) == B57600; }, 15000),
        "the device that came back is opened again at 57600");
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - plugged);
  std::printf("reopened %lld ms after the device came back\n",
              static_cast<long long>(took.count()));
  Check(WaitFor([&] { return strip.Read(d, main) == back; }, 10000),
        "the strip says the device is back (" + strip.Read(d, main) + ")");
  e2e::Focus(d, xtest, main);
  for (KeySym key : {XK_a, XK_t, XK_Return}) TapAndSettle(d, xtest, key);
  const std::string typed = second.ReadFor("at\r", 5000);
  Check(typed.find("at\r") != std::string::npos,
        "typed keys reach the device opened again (" + std::to_string(typed.size()) + " bytes)");
  Check(FindWindow(d, "Fehler") == 0, "the loss was told once, and the return not at all");

  // The call is still up as far as the program knows; SIGTERM ends it without a question.
  kill(korvane.Pid(), SIGTERM);
  const bool ended = korvane.Exited(15000);
  Check(ended && korvane.ExitedWithZero(), "SIGTERM ends the program (" + korvane.Describe() + ")");
  if (!ended) korvane.Kill();
  XCloseDisplay(d);
  return g_checks.Finish();
}
