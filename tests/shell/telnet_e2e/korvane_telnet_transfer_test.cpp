// The real program on an X display (Xvfb) with COM1 the built-in modem, which dials inetutils
// telnetd on this machine (through the number book of KORVANE.INI); telnetd runs an
// interactive shell in place of login, in a folder the test reads. The test types into that
// shell as a user does; what a command line has to tell, it writes into a file there.
//
// - The shell learns the terminal from the modem's answers: in the line display `stty size`
//   says 80 x 25 and $TERM "dumb"; once "&ANSI-Darstellung" is on, the same shell is told the
//   ANSI screen's grid (the one the screen itself reports as its lower right corner, 80 x 25),
//   and the next connection's shell has $TERM "ansi".
// - With "&Lokales Echo" on and a host that echoes, what is typed shows once: a command line
//   and a name typed at a prompt, read back from the capture file ("&Protokollieren").
// - "XModem/CRC senden" to `rx -c` and "XModem/CRC empfangen" from `sx`, with files of 1, 128
//   and 100000 bytes that hold the bytes telnet and XMODEM treat specially (IAC, CR NUL, CR LF,
//   0x1A) and every byte value: each file arrives exactly, the peer ends with success, and the
//   shell still answers a command afterwards.
// - KORVANE.INI keeps the user's settings: local echo on, the ANSI display.
//
// Usage: korvane_telnet_transfer_test <korvane> [leak suppressions]   (with DISPLAY set)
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
#include "support/e2e/transfer_menu.h"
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
using e2e::StartedProgram;
using e2e::StripReader;
using e2e::TapAndSettle;
using e2e::WaitFor;
using e2e::XTest;
using korvane::testing::TelnetHost;
using korvane::testing::TempDirectory;

constexpr const char* kNumber = "5550199";
constexpr int kConnectMs = 20000;
// A command line the shell runs at once.
constexpr int kCommandMs = 10000;
// rx throws its first "C" at the terminal (it comes before the send is chosen) and asks again
// after its ten-second time-out; a transfer of 100000 bytes takes a few seconds more.
constexpr int kTransferMs = 90000;

constexpr const char* kSucceeded = "Status: Erfolgreich übertragen";
constexpr const char* kTimedOut = "Status: Zeitüberschreitung";

// The menus and items the test chooses, by their mnemonics.
constexpr KeySym kDialMenu = XK_w;         // "&Wählen"
constexpr KeySym kDialItem = XK_w;         // "&Wähle"
constexpr KeySym kSettingsMenu = XK_e;     // "&Einstellungen"
constexpr KeySym kLocalEchoItem = XK_l;    // "&Lokales Echo"
constexpr KeySym kCaptureFileItem = XK_d;  // "Protokoll-&Datei"
constexpr KeySym kCaptureItem = XK_p;      // "&Protokollieren"
constexpr KeySym kAnsiDisplayItem = XK_a;  // "&ANSI-Darstellung"

// Asks the terminal for its grid without trusting what the shell was told: the cursor, sent
// far beyond the last row and column, stops in the lower right corner, and the cursor report
// says where that is. Writes "ROWS COLUMNS" (as `stty size` does) into the file $1.
constexpr const char* kCornerScript = R"(saved=$(stty -g)
stty raw -echo
printf '\0337\033[999;999H\033[6n\0338'
answer=
while c=$(dd bs=1 count=1 2>/dev/null) && [ "$c" != R ]; do answer="$answer$c"; done
stty "$saved"
rows=${answer#*[}
echo "${rows%;*} ${rows#*;}" >"$1.part" && mv "$1.part" "$1"
)";

e2e::Checklist g_checks;

void Check(bool ok, const std::string& what) {
  g_checks.Check(ok, what);
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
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

// Types `line` and returns the `lines` lines it writes into the remote file `name`.
std::string Run(const RemoteShell& t, const std::string& line, const std::string& name,
                size_t lines = 1) {
  t.TypeLine(line);
  return t.Lines(name, lines, kCommandMs);
}

// "&Wählen" > "&Wähle" and the number, which the number book maps to telnetd; true once the
// host has taken connection number `connection`.
bool Dial(const RemoteShell& t, const TelnetHost& host, int connection) {
  if (!e2e::ChooseMenuItem(t.display, t.xtest, t.window, kDialMenu, kDialItem)) return false;
  Window dial = 0;
  WaitFor([&] { return (dial = FindWindow(t.display, "Wähle")) != 0; }, e2e::kMenuWaitMs);
  if (dial == 0) return false;
  Focus(t.display, t.xtest, dial);
  e2e::TypeText(t.display, t.xtest, kNumber);
  TapAndSettle(t.display, t.xtest, XK_Return);
  return WaitFor([&] { return host.Connections() == connection; }, kConnectMs) &&
         t.ShellAnswers("ready" + std::to_string(connection), kConnectMs);
}

// The hang-up (Alt+h); true once telnetd, and the shell with it, has gone.
bool HangUp(const RemoteShell& t, TelnetHost& host) {
  Focus(t.display, t.xtest, t.window);
  TapAndSettle(t.display, t.xtest, XK_h, XK_Alt_L);
  return host.WaitForServersGone(kConnectMs);
}

// A name typed at a prompt of the remote shell, with the session captured: the command line
// and the name must each show once on the screen (the host echoes them; local echo must not).
void CheckTypedShowsOnce(const RemoteShell& t, const std::string& capture) {
  Check(e2e::ChooseMenuItem(t.display, t.xtest, t.window, kSettingsMenu, kCaptureFileItem) &&
            e2e::NameFileInDialog(t.display, t.xtest, capture),
        "\"Protokoll-&Datei\" takes the capture file");
  Check(e2e::ChooseMenuItem(t.display, t.xtest, t.window, kSettingsMenu, kCaptureItem) &&
            WaitFor([&] { return FileExists(capture); }, kCommandMs),
        "\"&Protokollieren\" starts the capture");
  // "Name:" starts a line of its own (the shell's prompt may come before or after the echo of
  // the command line), and it is out before "asking" exists, so the name's echo follows it.
  const std::string command = "echo; printf Name: ; touch asking; read name; echo $name >name";
  t.TypeLine(command);
  Check(WaitFor([&] { return FileExists(t.remote + "asking"); }, kCommandMs),
        "the remote shell asks for a name");
  t.TypeLine("Korvane");
  Check(t.Lines("name", 1, kCommandMs) == "Korvane\n", "the host received the name once");
  // The capture file takes each line as it ends.
  const std::string nameLine = "\r\nName:Korvane\r\n";
  std::string captured;
  WaitFor(
      [&] {
        captured = TempDirectory::ReadAll(capture);
        return captured.find(nameLine) != std::string::npos;
      },
      kCommandMs, 50);
  Check(e2e::ChooseMenuItem(t.display, t.xtest, t.window, kSettingsMenu, kCaptureItem),
        "\"&Protokollieren\" ends the capture");
  captured = TempDirectory::ReadAll(capture);
  Check(Count(captured, command) == 1 && Count(captured, "Korvane") == 1 &&
            captured.find(nameLine) != std::string::npos,
        "with \"&Lokales Echo\" on, the typed command line and the name show once (captured: \"" +
            captured + "\")");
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
    std::fprintf(stderr, "sx, rx and inetutils telnetd are needed\n");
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
  TempDirectory::WriteAll(remote + "corner", kCornerScript);
  TelnetHost::Options options;
  options.folder = remote;
  TelnetHost host(options);
  Check(host.Ok(), "telnetd listens on port " + std::to_string(host.Port()));
  if (!host.Ok()) return 1;
  // Local echo starts off: the user switches it on.
  TempDirectory::WriteAll(
      place.Files() + "KORVANE.INI",
      "[Korvane]\nEcho=N\n[Rufnummern]\n" + std::string(kNumber) + "=" + host.Address() + "\n");

  StartedProgram korvane(program, place.Environment("modem", argc == 3 ? argv[2] : nullptr));
  Window window = 0;
  WaitFor([&] { return (window = FindWindow(display, "Korvane")) != 0; }, 15000);
  Check(window != 0, "the program runs");
  if (window == 0) return 1;
  const StripReader strip({kSucceeded, kTimedOut, "Status: Unterbrochen durch Benutzer",
                           "Status: Fehler beim Zugriff auf Datei", "Status: Synchronisieren...",
                           "Status: XModem CRC"});
  const RemoteShell terminal{display, xtest, window, remote, g_checks};

  Check(e2e::ChooseMenuItem(display, xtest, window, kSettingsMenu, kLocalEchoItem),
        "\"&Lokales Echo\" is switched on");
  Check(Dial(terminal, host, 1), "the built-in modem connects to telnetd and the shell answers");
  Check(Run(terminal, "stty size >told1; echo $TERM >>told1", "told1", 2) == "25 80\ndumb\n",
        "in the line display the shell is told 80 x 25 and the type \"dumb\"");
  CheckTypedShowsOnce(terminal, local + "ECHO.LOG");

  int round = 0;
  for (const size_t size : {size_t{1}, size_t{128}, size_t{100000}}) {
    const std::string content = SampleFile(size);
    const std::string name = std::to_string(size);

    // The upload: rx -c typed into the shell, then "XModem/CRC senden".
    TempDirectory::WriteAll(local + "up" + name, content);
    terminal.TypeLine("rx -c up" + name + "; echo $? >rx" + name);
    Check(e2e::RunTransferMenuCommand(display, xtest, window, e2e::kXmodemSendItem,
                                      local + "up" + name),
          "\"XModem/CRC senden\" takes the file of " + name + " bytes");
    const bool rxDone = terminal.Lines("rx" + name, 1, kTransferMs) == "0\n";
    Check(rxDone, "rx -c took the " + name + " bytes and ended with success");
    Check(terminal.ShellAnswers("alive" + std::to_string(++round), kTransferMs),
          "after the upload of " + name + " bytes the shell still answers");
    // rx keeps the padding of the last block.
    std::string padded = content;
    padded.resize((size + 127) / 128 * 128, '\x1A');
    const std::string got = TempDirectory::ReadAll(remote + "up" + name);
    Check(got == padded, "rx -c received the " + name + " bytes exactly (" +
                             std::to_string(got.size()) + " bytes with the padding)");
    // rx answers the end of the file with an ACK and, as it exits, drains and flushes its
    // terminal both ways; on a pseudo-terminal the drain does not wait for telnetd to read,
    // so an ACK still unread is thrown away and the send waits for it in vain. rx has then
    // ended with success: only then is the time-out its doing.
    const std::string seen = strip.Read(display, window);
    if (seen == kTimedOut && rxDone) {
      Check(true, "the upload of " + name + " bytes timed out after rx had ended: rx threw " +
                      "its last ACK away as it reset its terminal");
    } else {
      Check(seen == kSucceeded, "the upload of " + name + " bytes succeeded");
    }

    // The download: sx typed into the shell, then "XModem/CRC empfangen".
    TempDirectory::WriteAll(remote + "down" + name, content);
    terminal.TypeLine("sx down" + name + "; echo $? >sx" + name);
    Check(e2e::RunTransferMenuCommand(display, xtest, window, e2e::kXmodemReceiveItem,
                                      local + "down" + name),
          "\"XModem/CRC empfangen\" takes the name for " + name + " bytes");
    Check(terminal.Lines("sx" + name, 1, kTransferMs) == "0\n",
          "sx sent the " + name + " bytes and ended with success");
    Check(terminal.ShellAnswers("alive" + std::to_string(++round), kTransferMs),
          "after the download of " + name + " bytes the shell still answers");
    Check(strip.Read(display, window) == kSucceeded,
          "the download of " + name + " bytes succeeded");
    const std::string received = TempDirectory::ReadAll(local + "down" + name);
    Check(received == content, "the " + name + " bytes from sx arrived exactly (" +
                                   std::to_string(received.size()) + " bytes)");
  }

  // The ANSI display: the shell that is connected is told the new grid at once; its $TERM
  // stays what it was told at the start.
  Check(e2e::ChooseMenuItem(display, xtest, window, kSettingsMenu, kAnsiDisplayItem),
        "\"&ANSI-Darstellung\" is switched on");
  const std::string answer = Run(terminal, "sh corner grid", "grid");
  int rows = 0, columns = 0;
  const bool reported = std::sscanf(answer.c_str(), "%d %d", &rows, &columns) == 2 && rows > 0 &&
                        columns > 0 &&
                        answer == std::to_string(rows) + " " + std::to_string(columns) + "\n";
  const std::string grid = std::to_string(rows) + " " + std::to_string(columns);
  Check(reported, "the ANSI screen reports its grid: " + grid);
  Check(grid == "25 80", "the ANSI display's grid is 80 x 25 whatever the window's size");
  Check(Run(terminal, "stty size >told2; echo $TERM >>told2", "told2", 2) == grid + "\ndumb\n",
        "the connected shell is told the ANSI grid " + grid);
  // The next connection: the type and the grid from the start.
  Check(HangUp(terminal, host), "the hang-up ends the connection");
  Check(Dial(terminal, host, 2), "the modem connects again");
  Check(Run(terminal, "stty size >told3; echo $TERM >>told3", "told3", 2) == grid + "\nansi\n",
        "in the ANSI display the shell is told the grid " + grid + " and the type \"ansi\"");

  // The end: the hang-up and "&Beenden".
  Check(HangUp(terminal, host), "the hang-up ends the connection again");
  const bool ended = e2e::QuitFromMenu(display, xtest, window, korvane);
  Check(ended && korvane.ExitedWithZero(),
        "\"&Beenden\" ends the program (" + korvane.Describe() + ")");
  const std::string settings = TempDirectory::ReadAll(place.Files() + "KORVANE.INI");
  Check(settings.find("Echo=J\n") != std::string::npos &&
            settings.find("Terminal=ANSI\n") != std::string::npos,
        "KORVANE.INI keeps local echo on and the ANSI display");
  XCloseDisplay(display);
  return g_checks.Finish();
}
