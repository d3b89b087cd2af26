// The real program on an X display (Xvfb) with COM1 the built-in modem, which dials inetutils
// telnetd on this machine; telnetd runs an interactive shell in place of login, in a folder
// the test reads. `sz FILE` typed into that shell starts the ZMODEM receive by itself (no menu
// is touched): the file arrives exactly in the download folder (KORVANE.INI's
// "Download-Ordner"), the strip tells the success, and the shell answers afterwards. A second
// `sz` of another file does the same, so one start does not spoil the next.
//
// Usage: korvane_telnet_zmodem_auto_test <korvane> [leak suppressions]   (with DISPLAY set)
// Qt before Xlib, whose macros (Bool, Status, None) would break Qt's headers.
#include <stdlib.h>
#include <sys/stat.h>

#include <QGuiApplication>
#include <cstdio>
#include <string>

#include "support/e2e/checklist.h"
#include "support/e2e/program_home.h"
#include "support/e2e/program_menu.h"
#include "support/e2e/remote_shell.h"
#include "support/e2e/started_program.h"
#include "support/e2e/strip_reader.h"
#include "support/e2e/x_desktop.h"
#include "support/telnet_host.h"
#include "support/temp_directory.h"
#include "transfer/lrzsz.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

namespace e2e = korvane::testing::e2e;
using e2e::FileExists;
using e2e::FindWindow;
using e2e::Focus;
using e2e::RemoteShell;
using e2e::TapAndSettle;
using e2e::WaitFor;
using e2e::XTest;
using korvane::testing::TelnetHost;
using korvane::testing::TempDirectory;

constexpr const char* kNumber = "5550198";
constexpr int kConnectMs = 20000;
constexpr int kTransferMs = 90000;

constexpr const char* kSucceeded = "Status: Erfolgreich übertragen";

constexpr KeySym kDialMenu = XK_w;  // "&Wählen"
constexpr KeySym kDialItem = XK_w;  // "&Wähle"

e2e::Checklist g_checks;

void Check(bool ok, const std::string& what) {
  g_checks.Check(ok, what);
}

// `size` bytes with those telnet and ZMODEM treat specially (IAC, CR NUL, XON/XOFF, ZDLE).
std::string SampleFile(size_t size, unsigned seed) {
  static const std::string special("\xFF\xFF\r\0\r\n\x11\x13\x18\x18\x91\x93@\r", 14);
  std::string bytes;
  for (size_t i = 0; i < size; ++i) {
    bytes += i < special.size() ? special[i] : static_cast<char>((i * seed + i / 256) & 0xFF);
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s <korvane> [leak suppressions]\n", argv[0]);
    return 2;
  }
  const std::string program = argv[1];
  if (!korvane::testing::LrzszInstalled() ||
      !TelnetHost::Installed(TelnetHost::Server::Inetutils)) {
    std::fprintf(stderr, "sz and inetutils telnetd are needed\n");
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  QGuiApplication app(argc, argv);
  XTest xtest;
  Display* display = e2e::OpenTestDisplay(xtest);
  if (display == nullptr) return 2;

  e2e::ProgramHome place;
  const std::string downloads = place.Beside("Empfang/");
  const std::string remote = place.Beside("remote/");
  mkdir(downloads.c_str(), 0700);
  mkdir(remote.c_str(), 0700);
  TelnetHost::Options options;
  options.folder = remote;
  TelnetHost host(options);
  Check(host.Ok(), "telnetd listens on port " + std::to_string(host.Port()));
  if (!host.Ok()) return 1;
  // ZModem-Automatisch is left out: on is the default.
  TempDirectory::WriteAll(place.Files() + "KORVANE.INI",
                          "[Korvane]\nEcho=N\n[Rufnummern]\n" + std::string(kNumber) + "=" +
                              host.Address() + "\n[Übertragung]\nDownload-Ordner=" + downloads +
                              "\n");
  struct Sample {
    std::string name;
    std::string content;
  };
  const Sample files[] = {{"paket.bin", SampleFile(300000, 7)}, {"kurz.txt", SampleFile(1025, 11)}};
  for (const Sample& s : files) TempDirectory::WriteAll(remote + s.name, s.content);

  e2e::StartedProgram korvane(program, place.Environment("modem", argc == 3 ? argv[2] : nullptr));
  Window window = 0;
  WaitFor([&] { return (window = FindWindow(display, "Korvane")) != 0; }, 15000);
  Check(window != 0, "the program runs");
  if (window == 0) return 1;
  const e2e::StripReader strip({kSucceeded, "Status: Zeitüberschreitung",
                                "Status: Unterbrochen durch Benutzer", "Status: Protokollfehler",
                                "Status: Abgebrochen durch Gegenstelle"});
  const RemoteShell t{display, xtest, window, remote, g_checks};

  Check(e2e::ChooseMenuItem(display, xtest, window, kDialMenu, kDialItem), "\"&Wähle\" opens");
  Window dial = 0;
  WaitFor([&] { return (dial = FindWindow(display, "Wähle")) != 0; }, e2e::kMenuWaitMs);
  if (dial != 0) {
    Focus(display, xtest, dial);
    e2e::TypeText(display, xtest, kNumber);
    TapAndSettle(display, xtest, XK_Return);
  }
  Check(WaitFor([&] { return host.Connections() == 1; }, kConnectMs) &&
            t.ShellAnswers("ready", kConnectMs),
        "the built-in modem connects to telnetd and the shell answers");

  for (size_t i = 0; i < sizeof files / sizeof files[0]; ++i) {
    const Sample& s = files[i];
    const std::string done = "sz" + std::to_string(i) + ".done";
    t.TypeLine("sz " + s.name + "; echo $? >" + done);
    Check(t.Lines(done, 1, kTransferMs) == "0\n",
          "sz sent \"" + s.name + "\" and ended with success");
    Check(WaitFor([&] { return TempDirectory::ReadAll(downloads + s.name) == s.content; },
                  kTransferMs, 50),
          "the receive started by itself: \"" + s.name +
              "\" arrived exactly in the download "
              "folder");
    // The strip still shows the first word when the second receive is over: its file tells.
    if (i == 0) {
      Check(WaitFor([&] { return strip.Read(display, window) == kSucceeded; }, kTransferMs, 100),
            "the strip tells the success");
    }
    Check(t.ShellAnswers("alive" + std::to_string(i), kTransferMs),
          "after the receive the shell still answers");
  }

  Focus(display, xtest, window);
  TapAndSettle(display, xtest, XK_h, XK_Alt_L);
  Check(host.WaitForServersGone(kConnectMs), "the hang-up ends the connection");
  const bool ended = e2e::QuitFromMenu(display, xtest, window, korvane);
  Check(ended && korvane.ExitedWithZero(),
        "\"&Beenden\" ends the program (" + korvane.Describe() + ")");
  XCloseDisplay(display);
  return g_checks.Finish();
}
