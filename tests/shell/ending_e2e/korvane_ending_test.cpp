// The real korvane program's end on SIGTERM, end to end on an X display (Xvfb): whatever it is
// doing, the signal ends it within two seconds, with its files written where that can be done.
//
// - At the start, a temporary file that a killed save left in the program folder is removed.
// - With the modal dialog "Wähle" open, SIGTERM ends it in order: exit code 0, KORVANE.INI,
//   KORVANE.STM and KORVANE.PRM written.
// - A login script in a DELAY of a minute (a busy wait that handles no events), connected to a
//   server of the test's own through the built-in modem: SIGTERM ends it in order all the same.
// - An XMODEM receive waiting for its sender (the transfer engine pumps the events itself):
//   SIGTERM ends the program in time, with its files written.
// - With no descriptor left (taken away by a library preloaded into the program), a dial through
//   the built-in modem shows NO DIALTONE in the status strip, and SIGTERM still ends the program
//   in order and in time, although no file can be written any more.
//
// Usage: korvane_ending_test <korvane> <no-descriptors preload> [leak suppressions]
// (with DISPLAY set)
// Qt and the program's headers before Xlib, whose macros (Bool, Status, None) would break them.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "directory/directory_file.h"
#include "script/script_file.h"
#include "support/e2e/checklist.h"
#include "support/e2e/home_files.h"
#include "support/e2e/phone_directory.h"
#include "support/e2e/program_home.h"
#include "support/e2e/started_program.h"
#include "support/e2e/strip_reader.h"
#include "support/e2e/transfer_menu.h"
#include "support/e2e/x_desktop.h"
#include "support/temp_directory.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

namespace e2e = korvane::testing::e2e;
using e2e::FindWindow;
using e2e::Focus;
using e2e::Sleep;
using e2e::StartedProgram;
using e2e::TapAndSettle;
using e2e::WaitFor;
using e2e::XTest;
using korvane::testing::TempDirectory;
using SteadyClock = std::chrono::steady_clock;

// What SIGTERM may take, from the signal to the end of the process.
constexpr int kEndLimitMs = 2000;
constexpr int kStartMs = 15000;

e2e::Checklist g_checks;

void Check(bool ok, const std::string& what) {
  g_checks.Check(ok, what);
}

// A listening socket on a free local port; its connections are taken with Accept.
class LocalServer {
 public:
  LocalServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 4) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length) == 0) {
      port_ = ntohs(a.sin_port);
    }
  }
  ~LocalServer() {
    if (client_ >= 0) ::close(client_);
    ::close(fd_);
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  bool Ok() const { return port_ != 0; }

  // Waits for a connection and for `wanted` among what it sends.
  bool Receives(const std::string& wanted, int ms) {
    const auto until = SteadyClock::now() + std::chrono::milliseconds(ms);
    while (SteadyClock::now() < until) {
      pollfd p{client_ >= 0 ? client_ : fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) != 1) continue;
      if (client_ < 0) {
        client_ = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        continue;
      }
      char buffer[512];
      const ssize_t n = ::read(client_, buffer, sizeof buffer);
      if (n <= 0) return false;
      received_.append(buffer, static_cast<size_t>(n));
      if (received_.find(wanted) != std::string::npos) return true;
    }
    return false;
  }

 private:
  int fd_ = -1;
  int client_ = -1;
  uint16_t port_ = 0;
  std::string received_;
};

// How the program ended after SIGTERM: in time or not, in order (exit code 0) or not, and how.
struct SigtermEnd {
  bool inTime = false;
  bool orderly = false;
  std::string how;
};

// Sends SIGTERM and waits for the end, measured from the signal to the reaped process.
SigtermEnd EndOnSigterm(StartedProgram& program) {
  const auto start = SteadyClock::now();
  if (program.Pid() > 0) ::kill(program.Pid(), SIGTERM);
  const bool ended = program.Exited(kEndLimitMs + 3000);
  const auto took =
      std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count();
  SigtermEnd end;
  end.inTime = ended && took <= kEndLimitMs;
  end.orderly = program.ExitedWithZero();
  end.how = program.Describe() + " after " + std::to_string(took) + " ms";
  if (!ended) program.Kill();
  return end;
}

bool FilesWritten(const std::string& home) {
  return TempDirectory::ReadAll(home + "KORVANE.INI").find("Echo=") != std::string::npos &&
         !TempDirectory::ReadAll(home + "KORVANE.STM").empty() &&
         TempDirectory::ReadAll(home + "KORVANE.PRM").size() == 29;
}

void RemoveFiles(const std::string& home) {
  for (const char* name : {"KORVANE.INI", "KORVANE.STM", "KORVANE.PRM"})
    std::filesystem::remove(home + name);
}

// Opens "&Wählen" > "&Wähle" in the main window; the dialog, or 0.
Window OpenDialDialog(Display* d, const XTest& xtest, Window main) {
  Focus(d, xtest, main);
  TapAndSettle(d, xtest, XK_w, XK_Alt_L);  // "&Wählen"
  Sleep(300);
  TapAndSettle(d, xtest, XK_w);  // "&Wähle"
  Window dial = 0;
  WaitFor([&] { return (dial = FindWindow(d, "W\xC3\xA4hle")) != 0; }, 10000);
  return dial;
}

// Dials `number` from the dial dialog.
bool Dial(Display* d, const XTest& xtest, Window main, const std::string& number) {
  const Window dial = OpenDialDialog(d, xtest, main);
  if (dial == 0) return false;
  Focus(d, xtest, dial);
  e2e::TypeText(d, xtest, number);
  TapAndSettle(d, xtest, XK_Return);
  return WaitFor([&] { return FindWindow(d, "W\xC3\xA4hle") == 0; }, 5000);
}

// The program's main window once it shows, or 0.
Window MainWindow(Display* d) {
  Window main = 0;
  WaitFor([&] { return (main = FindWindow(d, "Korvane")) != 0; }, kStartMs);
  return main;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s <korvane> <no-descriptors preload> [leak suppressions]\n",
                 argv[0]);
    return 2;
  }
  const std::string program = argv[1], preload = argv[2];
  const char* suppressions = argc == 4 ? argv[3] : nullptr;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  QGuiApplication app(argc, argv);  // the fonts the program draws with, on the same display
  XTest xtest;
  Display* display = e2e::OpenTestDisplay(xtest);
  if (display == nullptr) return 2;

  e2e::ProgramHome place;
  const std::string& home = place.Files();
  const std::vector<std::string> environment = place.Environment("modem", suppressions);

  // A save that a killed run left behind, of a process that is gone.
  const pid_t gone = ::fork();
  if (gone == 0) _exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string left = home + ".KORVANE.STM." + std::to_string(gone) + ".0.tmp";
  Check(TempDirectory::WriteAll(left, "half a directory"), "a left temporary file is put there");

  {
    StartedProgram korvane(program, environment);
    const Window main = MainWindow(display);
    Check(main != 0, "the program starts");
    Check(!std::filesystem::exists(left), "the start removed the killed save's temporary file");
    const Window dial = main != 0 ? OpenDialDialog(display, xtest, main) : 0;
    Check(dial != 0, "the modal dialog \"Wähle\" is open");
    RemoveFiles(home);
    const SigtermEnd end = EndOnSigterm(korvane);
    Check(end.inTime && end.orderly,
          "SIGTERM with the dialog open ends the program in order within 2 s (" + end.how + ")");
    Check(FilesWritten(home), "the profile, the directory and the port parameters are written");
  }

  {
    LocalServer server;
    korvane::Script script;
    script.Append(
        std::make_unique<korvane::ScriptStatement>(korvane::StatementKind::PUTSTR, 0, "gast"));
    script.Append(std::make_unique<korvane::ScriptStatement>(korvane::StatementKind::DELAY, 60000));
    script.Append(
        std::make_unique<korvane::ScriptStatement>(korvane::StatementKind::PUTSTR, 0, "weiter"));
    Check(server.Ok() && korvane::SaveScript(script, home + "WARTE.SCR") &&
              e2e::SaveDirectoryFile(home, {{"Warte", server.Address(), "WARTE"}}),
          "a directory entry with a script that waits a minute");
    StartedProgram korvane(program, environment);
    const Window main = MainWindow(display);
    const Window directory = main != 0 ? e2e::OpenDirectory(display, xtest, main) : 0;
    Check(directory != 0 && e2e::DialEntry(display, xtest, directory, 0), "the entry is dialled");
    Check(server.Receives("gast\r", 10000), "the script logs in and goes into its DELAY");
    RemoveFiles(home);
    const SigtermEnd end = EndOnSigterm(korvane);
    Check(end.inTime && end.orderly,
          "SIGTERM in the script's DELAY ends the program in order within 2 s (" + end.how + ")");
    Check(FilesWritten(home), "the files are written after the DELAY's end");
  }

  {
    // An XMODEM receive waits for a sender that never comes: the transfer engine pumps the
    // events itself, and the end's stop request ends its wait at once.
    e2e::PtyLine line;
    StartedProgram korvane(program, place.Environment(line.Device(), suppressions));
    const Window main = MainWindow(display);
    Check(line.Ok() && main != 0, "the program runs on a line");
    Check(main != 0 && e2e::RunTransferMenuCommand(display, xtest, main, e2e::kXmodemReceiveItem,
                                                   place.Beside("empfang.bin")),
          "\"XModem/CRC &empfangen\" is started");
    Check(line.ReadFor("C", 10000).find('C') != std::string::npos,
          "the receive asks the sender for CRC blocks");
    RemoveFiles(home);
    const SigtermEnd end = EndOnSigterm(korvane);
    Check(end.inTime && end.orderly,
          "SIGTERM during the transfer ends the program in order within 2 s (" + end.how + ")");
    Check(FilesWritten(home), "the files are written before the transfer has stopped");
  }

  {
    // The descriptors go when the flag file appears (tests/support/e2e/no_descriptors_preload.c).
    const std::string flag = place.Beside("no-descriptors");
    std::vector<std::string> starved = environment;
    starved.push_back("LD_PRELOAD=" + preload);
    starved.push_back("KORVANE_TEST_NO_DESCRIPTORS=" + flag);
    // The preloaded library comes before the sanitizers' runtime, which would refuse that.
    starved.push_back("ASAN_OPTIONS=abort_on_error=1:verify_asan_link_order=0");
    LocalServer server;
    StartedProgram korvane(program, starved);
    const Window main = MainWindow(display);
    Check(main != 0, "the program starts again");
    Sleep(500);
    const e2e::StripReader strip(
        {"Status: NO DIALTONE", "Status: NO CARRIER", "Status: BUSY", "Status: CONNECT 2400"});
    const std::string directoryBefore = TempDirectory::ReadAll(home + "KORVANE.STM");
    Check(TempDirectory::WriteAll(flag, ""), "no descriptor is left to the program");
    Check(main != 0 && Dial(display, xtest, main, server.Address()), "a number is dialled");
    std::string seen;
    WaitFor([&] { return (seen = strip.Read(display, main)) == "Status: NO DIALTONE"; }, 5000, 200);
    Check(seen == "Status: NO DIALTONE",
          "the failed dial shows NO DIALTONE (read: \"" + seen + "\")");
    const SigtermEnd end = EndOnSigterm(korvane);
    Check(end.inTime && end.orderly,
          "SIGTERM without descriptors ends the program in order within 2 s (" + end.how + ")");
    Check(TempDirectory::ReadAll(home + "KORVANE.STM") == directoryBefore,
          "the directory that could not be saved is left as it was");
  }
  return g_checks.Finish();
}
