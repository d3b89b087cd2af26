// The real program on an X display (Xvfb) with COM1 the built-in modem, which dials inetutils
// telnetd on this machine; telnetd runs an interactive shell in place of login, in a folder
// the test reads. A YMODEM batch both ways with lrzsz on the remote side:
//
// - "&YModem senden" to `rb`: two files picked together in the file dialog (a multiple choice,
//   Shift with the keys), with a blank and an umlaut in their names; both arrive exactly;
// - "Y&Modem empfangen" from `sb`: two files, one of them under a name already taken in the
//   download folder (KORVANE.INI's "Download-Ordner"), which is kept, and the received one
//   beside it under a numbered name; both arrive exactly, with their sizes (no padding).
//
// Usage: korvane_telnet_ymodem_test <korvane> [leak suppressions]   (with DISPLAY set)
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
constexpr int kCommandMs = 10000;
constexpr int kTransferMs = 90000;

constexpr const char* kSucceeded = "Status: Erfolgreich übertragen";
constexpr const char* kTimedOut = "Status: Zeitüberschreitung";

constexpr KeySym kDialMenu = XK_w;           // "&Wählen"
constexpr KeySym kDialItem = XK_w;           // "&Wähle"
constexpr KeySym kSettingsMenu = XK_e;       // "&Einstellungen", left of "&Übertragung"
constexpr KeySym kYmodemSendItem = XK_y;     // "&YModem senden"
constexpr KeySym kYmodemReceiveItem = XK_m;  // "Y&Modem empfangen"

e2e::Checklist g_checks;

void Check(bool ok, const std::string& what) {
  g_checks.Check(ok, what);
}

// `size` bytes with those telnet and the block protocols treat specially, ending in 0x1A,
// which only the size told in block 0 keeps.
std::string SampleFile(size_t size, unsigned seed) {
  static const std::string special("\xFF\xFF\r\0\r\n\x11\x13\x18\x18\x1A", 11);
  std::string bytes;
  for (size_t i = 0; i < size; ++i) {
    bytes += i < special.size() ? special[i] : static_cast<char>((i * seed + i / 256) & 0xFF);
  }
  if (!bytes.empty()) bytes.back() = '\x1A';
  return bytes;
}

// "&Übertragung" and its item `item`.
bool ChooseTransferItem(const RemoteShell& t, KeySym item) {
  const Window settings = e2e::OpenMenu(t.display, t.xtest, t.window, kSettingsMenu);
  if (settings == 0) return false;
  const Window transfer = e2e::NextMenu(t.display, t.xtest, settings);
  return transfer != 0 && e2e::ChooseItem(t.display, t.xtest, transfer, item);
}

// In the file dialog: the folder `folder` typed, then every file of its listing picked (the
// first, then Shift+End) and confirmed; true once the dialog has closed.
bool PickEveryFileIn(const RemoteShell& t, const std::string& folder) {
  Window dialog = 0;
  WaitFor([&] { return (dialog = FindWindow(t.display, "Dateiwahl")) != 0; }, e2e::kMenuWaitMs);
  if (dialog == 0) return false;
  Focus(t.display, t.xtest, dialog);
  TapAndSettle(t.display, t.xtest, XK_a, XK_Control_L);
  if (!e2e::TypeText(t.display, t.xtest, folder)) return false;
  TapAndSettle(t.display, t.xtest, XK_Return);
  TapAndSettle(t.display, t.xtest, XK_d, XK_Alt_L);  // "&Dateien:"
  TapAndSettle(t.display, t.xtest, XK_Home);
  TapAndSettle(t.display, t.xtest, XK_End, XK_Shift_L);
  TapAndSettle(t.display, t.xtest, XK_Return);
  return WaitFor([&] { return FindWindow(t.display, "Dateiwahl") == 0; }, e2e::kMenuWaitMs);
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
    std::fprintf(stderr, "sb, rb and inetutils telnetd are needed\n");
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  QGuiApplication app(argc, argv);
  XTest xtest;
  Display* display = e2e::OpenTestDisplay(xtest);
  if (display == nullptr) return 2;

  e2e::ProgramHome place;
  const std::string up = place.Beside("up/");
  const std::string downloads = place.Beside("Empfang/");
  const std::string remote = place.Beside("remote/");
  mkdir(up.c_str(), 0700);
  mkdir(downloads.c_str(), 0700);
  mkdir(remote.c_str(), 0700);
  mkdir((remote + "down").c_str(), 0700);
  TelnetHost::Options options;
  options.folder = remote;
  TelnetHost host(options);
  Check(host.Ok(), "telnetd listens on port " + std::to_string(host.Port()));
  if (!host.Ok()) return 1;
  TempDirectory::WriteAll(place.Files() + "KORVANE.INI",
                          "[Korvane]\nEcho=N\n[Rufnummern]\n" + std::string(kNumber) + "=" +
                              host.Address() + "\n[Übertragung]\nDownload-Ordner=" + downloads +
                              "\nVorhandene-Datei=Behalten\n");

  struct Sample {
    std::string name;
    std::string content;
  };
  const Sample upFiles[] = {{"Brief an Oma.txt", SampleFile(1025, 7)},
                            {"Grüße.bin", SampleFile(100000, 11)}};
  const Sample downFiles[] = {{"Größe 1.bin", SampleFile(1, 13)},
                              {"liste.txt", SampleFile(50000, 17)}};
  for (const Sample& s : upFiles) TempDirectory::WriteAll(up + s.name, s.content);
  for (const Sample& s : downFiles) TempDirectory::WriteAll(remote + "down/" + s.name, s.content);
  TempDirectory::WriteAll(downloads + "liste.txt", "schon da");

  e2e::StartedProgram korvane(program, place.Environment("modem", argc == 3 ? argv[2] : nullptr));
  Window window = 0;
  WaitFor([&] { return (window = FindWindow(display, "Korvane")) != 0; }, 15000);
  Check(window != 0, "the program runs");
  if (window == 0) return 1;
  const e2e::StripReader strip({kSucceeded, kTimedOut, "Status: Unterbrochen durch Benutzer",
                                "Status: Protokoll nicht verfügbar"});
  const RemoteShell t{display, xtest, window, remote, g_checks};

  // The dial.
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

  // The upload: rb typed into the shell, then "&YModem senden" with both files.
  t.TypeLine("rb; echo $? >rb.done");
  Check(ChooseTransferItem(t, kYmodemSendItem) && PickEveryFileIn(t, up),
        "\"&YModem senden\" takes both files of a multiple choice");
  const bool rbDone = t.Lines("rb.done", 1, kTransferMs) == "0\n";
  Check(rbDone, "rb took the batch and ended with success");
  Check(t.ShellAnswers("alive1", kTransferMs), "after the upload the shell still answers");
  for (const Sample& s : upFiles) {
    const std::string got = TempDirectory::ReadAll(remote + s.name);
    Check(got == s.content,
          "rb received \"" + s.name + "\" exactly (" + std::to_string(got.size()) + " bytes)");
  }
  // rb answers the end of the batch and leaves, flushing its terminal: its last ACK may be
  // thrown away, and the send then waits for it in vain.
  const std::string seen = strip.Read(display, window);
  Check(seen == kSucceeded || (seen == kTimedOut && rbDone),
        "the upload ended as it did on the line (" + seen + ")");

  // The download: sb typed into the shell, then "Y&Modem empfangen".
  // The command line lives in a script: the keys of "&" and "*" are not all typeable.
  TempDirectory::WriteAll(remote + "send", "cd down && sb *; echo $? >../sb.done\n");
  t.TypeLine("sh send");
  Check(ChooseTransferItem(t, kYmodemReceiveItem), "\"Y&Modem empfangen\" is chosen");
  Check(t.Lines("sb.done", 1, kTransferMs) == "0\n", "sb sent the batch and ended with success");
  Check(t.ShellAnswers("alive2", kTransferMs), "after the download the shell still answers");
  Check(strip.Read(display, window) == kSucceeded, "the download succeeded");
  Check(TempDirectory::ReadAll(downloads + downFiles[0].name) == downFiles[0].content,
        "\"" + downFiles[0].name + "\" arrived exactly in the download folder");
  Check(TempDirectory::ReadAll(downloads + "liste (1).txt") == downFiles[1].content,
        "\"liste.txt\" arrived exactly beside the file of that name, as \"liste (1).txt\"");
  Check(TempDirectory::ReadAll(downloads + "liste.txt") == "schon da",
        "the file that was there stays as it was");

  Focus(display, xtest, window);
  TapAndSettle(display, xtest, XK_h, XK_Alt_L);
  Check(host.WaitForServersGone(kConnectMs), "the hang-up ends the connection");
  const bool ended = e2e::QuitFromMenu(display, xtest, window, korvane);
  Check(ended && korvane.ExitedWithZero(),
        "\"&Beenden\" ends the program (" + korvane.Describe() + ")");
  XCloseDisplay(display);
  return g_checks.Finish();
}
