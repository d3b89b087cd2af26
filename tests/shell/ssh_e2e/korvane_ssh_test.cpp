// The real program on an X display (Xvfb) with COM1 the built-in modem, which dials OpenSSH's
// sshd on this machine (support/ssh_host.h) through the number book of KORVANE.INI, as a user
// does with the keyboard: "Wähle" and the number, "Ja" in the first-contact question (the key
// lands in the program folder's known_hosts), the password typed into the hidden-input dialog;
// then the shell runs commands and is told the line display's terminal, Alt+H hangs up and
// ends the server, and the next dial asks no question and "Abbrechen" in the password dialog
// ends it with the line on hook.
//
// Usage: korvane_ssh_test <korvane> [leak suppressions]   (with DISPLAY set)
#include <stdlib.h>

#include <cstdio>
#include <string>

#include "support/e2e/checklist.h"
#include "support/e2e/program_home.h"
#include "support/e2e/program_menu.h"
#include "support/e2e/remote_shell.h"
#include "support/e2e/started_program.h"
#include "support/e2e/x_desktop.h"
#include "support/ssh_host.h"
#include "support/temp_directory.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

namespace e2e = korvane::testing::e2e;
using e2e::FileExists;
using e2e::FindWindow;
using e2e::Focus;
using e2e::TapAndSettle;
using e2e::WaitFor;
using korvane::testing::SshHost;
using korvane::testing::TempDirectory;

constexpr const char* kNumber = "5550122";
constexpr const char* kPassword = "geheim7";
constexpr int kConnectMs = 30000;
constexpr KeySym kDialMenu = XK_w;  // "&Wählen"
constexpr KeySym kDialItem = XK_w;  // "&Wähle"

e2e::Checklist g_checks;

void Check(bool ok, const std::string& what) {
  g_checks.Check(ok, what);
}

struct Session {
  Display* display;
  const e2e::XTest& xtest;
  Window window;
  std::string remote;

  void Type(Window w, const std::string& text) const {
    Focus(display, xtest, w);
    if (!e2e::TypeText(display, xtest, text))
      Check(false, "the keys for \"" + text + "\" are known");
    TapAndSettle(display, xtest, XK_Return);
  }

  bool ShellAnswers(const std::string& name) const {
    return WaitFor(
        [&] {
          Type(window, "touch " + remote + name);
          return WaitFor([&] { return FileExists(remote + name); }, 3000, 50);
        },
        kConnectMs, 1);
  }

  bool Dial() const {
    if (!e2e::ChooseMenuItem(display, xtest, window, kDialMenu, kDialItem)) return false;
    Window dial = 0;
    WaitFor([&] { return (dial = FindWindow(display, "Wähle")) != 0; }, e2e::kMenuWaitMs);
    if (dial == 0) return false;
    Type(dial, kNumber);
    return true;
  }

  // Waits for a window of the program with `title`; 0 when none comes.
  Window Awaited(const std::string& title) const {
    Window found = 0;
    WaitFor([&] { return (found = FindWindow(display, title)) != 0; }, kConnectMs);
    return found;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s <korvane> [leak suppressions]\n", argv[0]);
    return 2;
  }
  if (!SshHost::Installed()) {
    std::fprintf(stderr, "sshd and ssh-keygen are needed\n");
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  e2e::XTest xtest;
  Display* display = e2e::OpenTestDisplay(xtest);
  if (display == nullptr) return 2;

  e2e::ProgramHome place;
  SshHost::Options options;
  options.shadowPreload = KORVANE_FAKE_SHADOW;
  options.password = kPassword;
  options.keyLogin = false;
  SshHost host(options);
  Check(host.Ok(), "sshd is reached on port " + std::to_string(host.Port()));
  if (!host.Ok()) return 1;
  const std::string remote = host.Folder();
  TempDirectory::WriteAll(place.Files() + "KORVANE.INI",
                          "[Rufnummern]\n" + std::string(kNumber) + "=" + host.Address() + "\n");

  e2e::StartedProgram korvane(argv[1], place.Environment("modem", argc == 3 ? argv[2] : nullptr));
  Window window = 0;
  WaitFor([&] { return (window = FindWindow(display, "Korvane")) != 0; }, 15000);
  Check(window != 0, "the program runs");
  if (window == 0) return 1;
  const Session session{display, xtest, window, remote};

  Check(session.Dial(), "\"Wähle\" takes the number");
  const Window question = session.Awaited("Unbekannter Rechner");
  Check(question != 0, "the first contact asks \"Unbekannter Rechner\"");
  if (question != 0) {
    Focus(display, xtest, question);
    // "Nein" stands as the default: a Return typed ahead must not trust a host key.
    TapAndSettle(display, xtest, XK_Tab, XK_Shift_L);
    TapAndSettle(display, xtest, XK_Return);  // "Ja"
  }
  const Window login = session.Awaited("Anmeldung");
  Check(login != 0, "the password is asked in \"Anmeldung\"");
  if (login != 0) session.Type(login, kPassword);
  Check(session.ShellAnswers("ready1"), "the password logs in and the shell answers");
  const std::string known = TempDirectory::ReadAll(place.Files() + "known_hosts");
  Check(known.find("[127.0.0.1]:" + std::to_string(host.Port())) != std::string::npos,
        "\"Ja\" stored the host's key in the program folder's known_hosts");
  // Typed again while no answer comes: a key lost on the way spoils only one try.
  std::string told;
  WaitFor(
      [&] {
        session.Type(window, "stty size >" + remote + "told.part; echo $TERM >>" + remote +
                                 "told.part; mv " + remote + "told.part " + remote + "told");
        return WaitFor(
            [&] {
              told = TempDirectory::ReadAll(remote + "told");
              return !told.empty();
            },
            3000, 50);
      },
      kConnectMs, 1);
  Check(told == "25 80\ndumb\n", "the shell is told the line display: " + told);

  Focus(display, xtest, window);
  TapAndSettle(display, xtest, XK_h, XK_Alt_L);
  Check(host.WaitForServersGone(kConnectMs), "Alt+H hangs up and the server ends");

  // Known now: straight to the password, whose "Abbrechen" ends the dial.
  Check(session.Dial(), "\"Wähle\" takes the number again");
  const Window again = session.Awaited("Anmeldung");
  Check(again != 0 && FindWindow(display, "Unbekannter Rechner") == 0,
        "the known host asks for the password alone");
  if (again != 0) {
    Focus(display, xtest, again);
    TapAndSettle(display, xtest, XK_Escape);
  }
  Check(host.WaitForServersGone(kConnectMs), "\"Abbrechen\" ends the dial and the server");

  const bool ended = e2e::QuitFromMenu(display, xtest, window, korvane);
  Check(ended && korvane.ExitedWithZero(),
        "\"&Beenden\" ends the program (" + korvane.Describe() + ")");
  XCloseDisplay(display);
  return g_checks.Finish();
}
