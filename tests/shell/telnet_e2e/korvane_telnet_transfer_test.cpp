// XMODEM into and out of a real remote shell: the real program on an X display (Xvfb), COM1
// the built-in modem, which dials inetutils telnetd on this machine (through the number book
// of KORVANE.INI); telnetd runs an interactive shell in place of login. In that shell the test
// types "rx -c" and "sx" as a user does and runs "XModem/CRC senden" and "XModem/CRC empfangen"
// with files of 1 byte, 128 bytes and 100000 bytes that hold the bytes telnet and XMODEM treat
// specially (IAC, CR NUL, CR LF, 0x1A) and every byte value. Each file must arrive exactly, and
// after each transfer the shell must still answer a command: the test types "touch" and waits
// for the file it makes. The result each transfer shows in the status strip is printed.
//
// Usage: korvane_telnet_transfer_test <korvane> [leak suppressions]   (with DISPLAY set)
// Qt before Xlib, whose macros (Bool, Status, None) would break Qt's headers.
#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/e2e/checklist.h"
#include "support/e2e/program_home.h"
#include "support/e2e/program_menu.h"
#include "support/e2e/started_program.h"
#include "support/e2e/strip_reader.h"
#include "support/e2e/telnetd_shell.h"
#include "support/e2e/transfer_menu.h"
#include "support/e2e/x_desktop.h"
#include "support/temp_directory.h"
#include "transfer/lrzsz.h"

namespace {

namespace e2e = korvane::testing::e2e;
using e2e::FindWindow;
using e2e::Focus;
using e2e::Sleep;
using e2e::StartedProgram;
using e2e::StripReader;
using e2e::TapAndSettle;
using e2e::WaitFor;
using e2e::XTest;

constexpr const char* kNumber = "5550199";
constexpr int kConnectMs = 20000;
// rx throws its first "C" at the terminal (it comes before the send is chosen) and asks again
// after its ten-second time-out; a transfer of 100000 bytes takes a few seconds more.
constexpr int kTransferMs = 90000;

e2e::Checklist g_checks;

void Check(bool ok, const std::string& what) { g_checks.Check(ok, what); }

std::string ReadFile(const std::string& path) {
  return korvane::testing::TempDirectory::ReadAll(path);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  korvane::testing::TempDirectory::WriteAll(path, bytes);
}

bool Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

// `size` bytes: first the ones telnet and XMODEM treat specially, then every byte value in
// turn, shuffled by the position so that no two blocks are alike; never 0x1A at the end (a
// receiver cannot tell it from XMODEM's padding).
std::string SampleFile(size_t size) {
  static const std::string special("\xFF\xFF\r\0\r\n\xF2\x1A\xFF\r", 10);
  std::string bytes;
  for (size_t i = 0; i < size; ++i) {
    bytes += i < special.size() ? special[i] : static_cast<char>((i * 7 + i / 256) & 0xFF);
  }
  if (!bytes.empty() && bytes.back() == '\x1A') bytes.back() = 'Z';
  return bytes;
}

// Types a line into the terminal window: the text and the Enter key.
void TypeLine(Display* d, const XTest& xtest, Window window, const std::string& text) {
  Focus(d, xtest, window);
  e2e::TypeText(d, xtest, text);
  TapAndSettle(d, xtest, XK_Return);
}

// Whether the remote shell answers: "touch <name>" typed (again every few seconds, since keys
// typed while a transfer still has the line go nowhere) until the file exists.
bool ShellAnswers(Display* d, const XTest& xtest, Window window, const std::string& folder,
                  const std::string& name, int ms) {
  return WaitFor([&] {
    TypeLine(d, xtest, window, "touch " + name);
    return WaitFor([&] { return Exists(folder + name); }, 3000, 50);
  }, ms, 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s <korvane> [leak suppressions]\n", argv[0]);
    return 2;
  }
  const std::string program = argv[1];
  if (!korvane::testing::LrzszInstalled() || access(e2e::TelnetdShell::kTelnetd, X_OK) != 0) {
    std::fprintf(stderr, "sx, rx and %s are needed\n", e2e::TelnetdShell::kTelnetd);
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  QGuiApplication app(argc, argv);  // the fonts the program draws with, on the same display
  XTest xtest;
  Display* display = e2e::OpenTestDisplay(xtest);
  if (display == nullptr) return 2;

  e2e::ProgramHome place;
  const std::string& local = place.Folder();
  const std::string remote = place.Beside("remote/");
  mkdir(remote.c_str(), 0700);
  e2e::TelnetdShell host(remote);
  Check(host.Ok(), "telnetd listens on port " + std::to_string(host.Port()));
  if (!host.Ok()) return 1;
  WriteFile(place.Files() + "KORVANE.INI", "[Rufnummern]\n" + std::string(kNumber) +
                                               "=127.0.0.1:" + std::to_string(host.Port()) +
                                               "\n");

  StartedProgram korvane(program, place.Environment("modem", argc == 3 ? argv[2] : nullptr));
  Window window = 0;
  WaitFor([&] { return (window = FindWindow(display, "Korvane")) != 0; }, 15000);
  Check(window != 0, "the program runs");
  if (window == 0) return 1;
  Sleep(1000);
  const StripReader strip({"Status: Erfolgreich übertragen", "Status: Zeitüberschreitung",
                           "Status: Unterbrochen durch Benutzer",
                           "Status: Fehler beim Zugriff auf Datei", "Status: Synchronisieren...",
                           "Status: XModem CRC"});

  // "&Wählen" > "&Wähle": the number, which the number book maps to telnetd.
  Focus(display, xtest, window);
  TapAndSettle(display, xtest, XK_w, XK_Alt_L);
  Sleep(200);
  TapAndSettle(display, xtest, XK_w);
  Window dial = 0;
  WaitFor([&] { return (dial = FindWindow(display, "Wähle")) != 0; }, 10000);
  Check(dial != 0, "\"&Wähle\" asks for the number");
  if (dial == 0) return 1;
  Focus(display, xtest, dial);
  e2e::TypeText(display, xtest, kNumber);
  TapAndSettle(display, xtest, XK_Return);
  Check(WaitFor([&] { return host.Connections() == 1; }, kConnectMs),
        "the built-in modem connects to telnetd");
  Check(ShellAnswers(display, xtest, window, remote, "ready", kConnectMs),
        "the remote shell answers");

  int round = 0;
  for (const size_t size : {size_t{1}, size_t{128}, size_t{100000}}) {
    const std::string content = SampleFile(size);
    const std::string name = std::to_string(size);
    const std::string upFile = "up" + name;
    const std::string downFile = "down" + name;

    // The upload: rx -c typed into the shell, then "XModem/CRC senden".
    WriteFile(local + upFile, content);
    TypeLine(display, xtest, window, "rx -c " + upFile);
    Check(e2e::RunTransferMenuCommand(display, xtest, window, e2e::kXmodemSendItem,
                                      local + upFile),
          "\"XModem/CRC senden\" takes the file of " + name + " bytes");
    Check(ShellAnswers(display, xtest, window, remote, "alive" + std::to_string(++round),
                       kTransferMs),
          "after the upload of " + name + " bytes the shell still answers");
    // rx keeps the padding of the last block.
    std::string padded = content;
    padded.resize((size + 127) / 128 * 128, '\x1A');
    const std::string got = ReadFile(remote + upFile);
    Check(got == padded, "rx -c received the " + name + " bytes exactly (" +
                             std::to_string(got.size()) + " bytes with the padding)");
    std::printf("upload of %s bytes: the strip says \"%s\"\n", name.c_str(),
                strip.Read(display, window).c_str());

    // The download: sx typed into the shell, then "XModem/CRC empfangen".
    WriteFile(remote + downFile, content);
    TypeLine(display, xtest, window, "sx " + downFile);
    Check(e2e::RunTransferMenuCommand(display, xtest, window, e2e::kXmodemReceiveItem,
                                      local + downFile),
          "\"XModem/CRC empfangen\" takes the name for " + name + " bytes");
    Check(ShellAnswers(display, xtest, window, remote, "alive" + std::to_string(++round),
                       kTransferMs),
          "after the download of " + name + " bytes the shell still answers");
    const std::string seen = strip.Read(display, window);
    std::string verdict = "the download of " + name + " bytes succeeded (read: \"";
    verdict += seen;
    verdict += "\")";
    Check(seen == "Status: Erfolgreich übertragen", verdict);
    const std::string received = ReadFile(local + downFile);
    Check(received == content, "the " + name + " bytes from sx arrived exactly (" +
                                   std::to_string(received.size()) + " bytes)");
  }

  // The end: the hang-up (Alt+h) and "&Beenden".
  Focus(display, xtest, window);
  TapAndSettle(display, xtest, XK_h, XK_Alt_L);
  const bool ended = e2e::QuitFromMenu(display, xtest, window, korvane);
  Check(ended && korvane.ExitedWithZero(), "\"&Beenden\" ends the program (" +
                                               korvane.Describe() + ")");
  XCloseDisplay(display);
  return g_checks.Finish();
}
