// Starts the real korvane program on an X display (Xvfb) with a pseudo-terminal as COM1 and a
// fresh home folder, and checks it from the outside: the init string reaches the modem, text
// from the modem shows in the terminal window, a second copy is refused without touching the
// files, "&Beenden" from the menu ends the program with its files written, and so does
// SIGTERM. Without a serial device the program shows the port message and works as a local
// screen; the port settings bring the session to the other port, where "&Wähle" dials; under
// a window manager the port message stands above the start-up picture.
//
// Usage: korvane_smoke_test <path of korvane> [leak suppressions]
// (with DISPLAY set, for example by xvfb-run). The suppressions are handed to a program built
// with the sanitizers, for the memory that system libraries keep to the end on purpose.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/e2e/checklist.h"
#include "support/e2e/program_home.h"
#include "support/e2e/program_menu.h"
#include "support/e2e/started_program.h"
#include "support/e2e/x_desktop.h"
#include "support/temp_directory.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

namespace e2e = korvane::testing::e2e;
using e2e::FindWindow;
using e2e::Focus;
using e2e::IgnoreXError;
using e2e::IsSplash;
using e2e::PtyLine;
using e2e::Sleep;
using e2e::StartedProgram;
using e2e::TapAndSettle;
using e2e::WaitFor;
using e2e::WindowName;
using e2e::XTest;

e2e::Checklist g_checks;

void Check(bool ok, const std::string& what) {
  g_checks.Check(ok, what);
}

std::string ReadFile(const std::string& path) {
  return korvane::testing::TempDirectory::ReadAll(path);
}

// The client windows a window manager keeps, from bottom to top (_NET_CLIENT_LIST_STACKING).
std::vector<Window> StackedClients(Display* d) {
  std::vector<Window> clients;
  const Atom stacking = XInternAtom(d, "_NET_CLIENT_LIST_STACKING", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, DefaultRootWindow(d), stacking, 0, 1024, False, XA_WINDOW, &type,
                         &format, &count, &after, &data) == Success &&
      data != nullptr && format == 32) {
    const auto* windows = reinterpret_cast<const unsigned long*>(data);
    clients.assign(windows, windows + count);
  }
  if (data != nullptr) XFree(data);
  return clients;
}

// Dark pixels in the window's top-left part, where the terminal window shows its first rows.
int DarkPixels(Display* d, Window w) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(d, w, &attributes)) return -1;
  const int width = std::min(attributes.width, 500);
  const int height = std::min(attributes.height, 160);
  XImage* image = XGetImage(d, w, 0, 0, width, height, AllPlanes, ZPixmap);
  if (image == nullptr) return -1;
  int dark = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      const int r = static_cast<int>((p >> 16) & 0xFF), g = static_cast<int>((p >> 8) & 0xFF),
                b = static_cast<int>(p & 0xFF);
      if (r < 80 && g < 80 && b < 80) ++dark;
    }
  }
  XDestroyImage(image);
  return dark;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s <korvane> [leak suppressions]\n", argv[0]);
    return 2;
  }
  const std::string program = argv[1];

  XTest xtest;
  Display* display = e2e::OpenTestDisplay(xtest);
  if (display == nullptr) return 2;

  e2e::ProgramHome place;
  const std::string& files = place.Files();

  PtyLine modemLine;
  if (!modemLine.Ok()) return 2;
  const int modem = modemLine.Master();
  const std::string device = modemLine.Device();

  const std::vector<std::string> environment =
      place.Environment(device, argc == 3 ? argv[2] : nullptr);

  StartedProgram first(program, environment);

  // The init string reaches the modem.
  const std::string received = modemLine.ReadFor("ATE\r", 15000);
  Check(received == "ATE\r", "the modem received \"ATE\" and a carriage return");

  Window window = 0;
  WaitFor([&] { return (window = FindWindow(display, "Korvane")) != 0; }, 15000);
  Check(window != 0, "the main window \"Korvane\" is shown");
  if (window == 0) {
    first.Kill();
    return 1;
  }
  Sleep(500);

  // Text from the modem shows in the terminal window.
  int before = -1;
  WaitFor([&] { return (before = DarkPixels(display, window)) >= 0; }, 5000);
  const std::string text = "HELLO FROM THE MODEM\r\nKORVANE SMOKE TEST\r\n";
  [[maybe_unused]] const ssize_t written = write(modem, text.data(), text.size());
  int after = before;
  WaitFor([&] { return (after = DarkPixels(display, window)) > before + 100; }, 5000);
  Check(after > before + 100, "text from the modem is drawn in the terminal window (" +
                                  std::to_string(before) + " -> " + std::to_string(after) +
                                  " dark pixels)");

  // A second copy is refused and touches nothing.
  StartedProgram second(program, environment);
  Window refusal = 0;
  WaitFor([&] { return (refusal = FindWindow(display, "Achtung")) != 0; }, 10000);
  Check(refusal != 0, "a second copy shows its message box \"Achtung\"");
  if (refusal != 0) {
    Focus(display, xtest, refusal);
    TapAndSettle(display, xtest, XK_Return);
  }
  const bool secondEnded = second.Exited(10000);
  Check(secondEnded && second.ExitedWithZero(),
        "the second copy ends with exit code 0 (" + second.Describe() + ")");
  if (!secondEnded) second.Kill();
  // The program folder holds nothing but the running copy's lock file.
  std::vector<std::string> present;
  for (const auto& entry : std::filesystem::directory_iterator(files))
    present.push_back(entry.path().filename().string());
  Check(present == std::vector<std::string>{".korvane.lock"},
        "nothing but the lock file has been written while the program runs");

  // "&Beenden" from the menu.
  const bool ended = e2e::QuitFromMenu(display, xtest, window, first);
  Check(ended && first.ExitedWithZero(),
        "\"&Beenden\" ends the program with exit code 0 (" + first.Describe() + ")");
  if (!ended) first.Kill();

  Check(ReadFile(files + "KORVANE.INI") ==
            "[Korvane]\nW\xC3\xA4hl-Pr\xC3\xA4"
            "fix=ATDP\nModem-Init=ATE\nEcho=J\nTerminal=TTY\nZeichensatz=CP437\n"
            "Protokoll-Zeitstempel=N\n",
        "KORVANE.INI holds the settings' keys");
  Check(ReadFile(files + "KORVANE.STM").size() == 8, "KORVANE.STM holds an empty directory");
  Check(ReadFile(files + "KORVANE.PRM").size() == 29, "KORVANE.PRM holds the port parameters");

  // SIGTERM ends a second run in order, without asking: the files are written again.
  std::filesystem::remove(files + "KORVANE.INI");
  std::filesystem::remove(files + "KORVANE.STM");
  StartedProgram again(program, environment);
  Window second_window = 0;
  WaitFor([&] { return (second_window = FindWindow(display, "Korvane")) != 0; }, 15000);
  Check(second_window != 0, "the program starts again after it ended");
  Sleep(300);
  if (again.Pid() > 0) kill(again.Pid(), SIGTERM);
  const bool terminated = again.Exited(15000);
  Check(terminated && again.ExitedWithZero(),
        "SIGTERM ends the program in order (" + again.Describe() + ")");
  if (!terminated) again.Kill();
  Check(ReadFile(files + "KORVANE.STM").size() == 8 &&
            ReadFile(files + "KORVANE.INI").find("Echo=J") != std::string::npos,
        "after SIGTERM the profile and the directory are written");

  // Without a serial device: the port message, then a local screen for typed text.
  const std::vector<std::string> noDevice =
      place.Environment(place.Beside("no-such-device"), argc == 3 ? argv[2] : nullptr);
  StartedProgram local(program, noDevice);
  Window portMessage = 0;
  WaitFor([&] { return (portMessage = FindWindow(display, "Fehler")) != 0; }, 15000);
  Check(portMessage != 0, "without a serial device the port message \"Fehler\" is shown");
  if (portMessage != 0) {
    Focus(display, xtest, portMessage);
    TapAndSettle(display, xtest, XK_Return);
  }
  Window localWindow = 0;
  WaitFor([&] { return (localWindow = FindWindow(display, "Korvane")) != 0; }, 15000);
  Check(localWindow != 0, "the main window opens after the port message");
  if (localWindow != 0) {
    Sleep(300);
    Focus(display, xtest, localWindow);
    int localBefore = -1;
    WaitFor([&] { return (localBefore = DarkPixels(display, localWindow)) >= 0; }, 5000);
    for (KeySym key : {XK_h, XK_e, XK_l, XK_l, XK_o, XK_space, XK_w, XK_o, XK_r, XK_l, XK_d}) {
      TapAndSettle(display, xtest, key);
    }
    int localAfter = localBefore;
    WaitFor([&] { return (localAfter = DarkPixels(display, localWindow)) > localBefore + 50; },
            5000);
    Check(localAfter > localBefore + 50, "typed text shows on the local screen (" +
                                             std::to_string(localBefore) + " -> " +
                                             std::to_string(localAfter) + " dark pixels)");
    TapAndSettle(display, xtest, XK_d, XK_Alt_L);
    Sleep(300);
    TapAndSettle(display, xtest, XK_b);
  }
  const bool localEnded = local.Exited(15000);
  Check(localEnded && local.ExitedWithZero(),
        "the local screen ends with \"&Beenden\" (" + local.Describe() + ")");
  if (!localEnded) local.Kill();

  // The way back from a port that cannot be opened: COM1 is missing, COM2 a line. The port
  // settings choose "COM 2"; then the session runs there and "&Wähle" dials on it.
  PtyLine com2;
  Check(com2.Ok(), "a second line for COM2");
  std::filesystem::remove(files + "KORVANE.PRM");
  std::vector<std::string> secondPort = noDevice;
  secondPort.push_back("KORVANE_COM2=" + com2.Device());
  StartedProgram settings(program, secondPort);
  Window firstMessage = 0;
  WaitFor([&] { return (firstMessage = FindWindow(display, "Fehler")) != 0; }, 15000);
  Check(firstMessage != 0, "COM1 missing: the port message");
  if (firstMessage != 0) {
    Focus(display, xtest, firstMessage);
    TapAndSettle(display, xtest, XK_Return);
  }
  Window settingsWindow = 0;
  WaitFor([&] { return (settingsWindow = FindWindow(display, "Korvane")) != 0; }, 15000);
  if (settingsWindow != 0) {
    Sleep(300);
    Focus(display, xtest, settingsWindow);
    TapAndSettle(display, xtest, XK_e, XK_Alt_L);  // "&Einstellungen"
    Sleep(300);
    TapAndSettle(display, xtest, XK_s);  // "&Schnittstelle"
    Window dialog = 0;
    WaitFor([&] { return (dialog = FindWindow(display, "Schnittstellen-Parameter")) != 0; }, 10000);
    Check(dialog != 0, "\"&Schnittstelle\" opens \"Schnittstellen-Parameter\"");
    if (dialog != 0) {
      Focus(display, xtest, dialog);
      TapAndSettle(display, xtest, XK_s, XK_Alt_L);  // "&Schnittstelle": to "COM 1"
      TapAndSettle(display, xtest, XK_Down);         // "COM 2"
      TapAndSettle(display, xtest, XK_Return);       // OK
      Check(WaitFor([&] { return FindWindow(display, "Schnittstellen-Parameter") == 0; }, 5000),
            "OK closes the port settings");
    }
    Sleep(500);
    Focus(display, xtest, settingsWindow);
    TapAndSettle(display, xtest, XK_w, XK_Alt_L);  // "&Wählen"
    Sleep(300);
    TapAndSettle(display, xtest, XK_w);  // "&Wähle"
    Window dial = 0;
    WaitFor([&] { return (dial = FindWindow(display, "W\xC3\xA4hle")) != 0; }, 10000);
    Check(dial != 0, "\"&Wähle\" is enabled again and opens its dialog");
    if (dial != 0) {
      Focus(display, xtest, dial);
      for (KeySym digit : {XK_0, XK_1, XK_2, XK_3}) TapAndSettle(display, xtest, digit);
      TapAndSettle(display, xtest, XK_Return);
    }
    const std::string dialled = com2.ReadFor("ATDP0123\r", 5000);
    Check(dialled.find("ATDP0123\r") != std::string::npos,
          "the dial goes out on COM2 (" + std::to_string(dialled.size()) + " bytes)");
    Focus(display, xtest, settingsWindow);
    TapAndSettle(display, xtest, XK_d, XK_Alt_L);
    Sleep(300);
    TapAndSettle(display, xtest, XK_b);
  }
  const bool settingsEnded = settings.Exited(15000);
  Check(settingsEnded && settings.ExitedWithZero(),
        "the program on COM2 ends with \"&Beenden\" (" + settings.Describe() + ")");
  if (!settingsEnded) settings.Kill();
  const std::string parameters = ReadFile(files + "KORVANE.PRM");
  Check(parameters.size() == 29 && parameters.substr(27) == std::string("\x01\x00", 2),
        "KORVANE.PRM names COM2 for the next start");

  // SIGTERM while the port message of the start is still open ends the program in order too.
  std::filesystem::remove(files + "KORVANE.INI");
  StartedProgram waiting(program, noDevice);
  Window waitingMessage = 0;
  WaitFor([&] { return (waitingMessage = FindWindow(display, "Fehler")) != 0; }, 15000);
  Check(waitingMessage != 0, "the port message is shown again");
  if (waiting.Pid() > 0) kill(waiting.Pid(), SIGTERM);
  const bool waitingEnded = waiting.Exited(15000);
  Check(waitingEnded && waiting.ExitedWithZero(),
        "SIGTERM during the port message ends the program (" + waiting.Describe() + ")");
  if (!waitingEnded) waiting.Kill();
  Check(ReadFile(files + "KORVANE.INI").find("Echo=J") != std::string::npos,
        "after SIGTERM during the port message the profile is written");

  // Under a window manager the port message of the start comes above the start-up picture,
  // where its OK button can be reached.
  const pid_t manager = fork();
  if (manager == 0) {
    execlp("openbox", "openbox", static_cast<char*>(nullptr));
    _exit(127);
  }
  Sleep(1000);
  int managerStatus = 0;
  const bool managerRuns = waitpid(manager, &managerStatus, WNOHANG) == 0;
  Check(managerRuns, "a window manager (openbox) runs for the stacking check");
  if (managerRuns) {
    StartedProgram stacked(program, noDevice);
    int messageAt = -1, pictureAt = -1;
    WaitFor(
        [&] {
          const std::vector<Window> clients = StackedClients(display);
          messageAt = pictureAt = -1;
          for (size_t i = 0; i < clients.size(); ++i) {
            if (WindowName(display, clients[i]) == "Fehler") messageAt = static_cast<int>(i);
            if (IsSplash(display, clients[i])) pictureAt = static_cast<int>(i);
          }
          return messageAt >= 0 && pictureAt >= 0;
        },
        15000);
    Check(messageAt > pictureAt && pictureAt >= 0,
          "the port message is stacked above the start-up picture (" + std::to_string(messageAt) +
              " over " + std::to_string(pictureAt) + ")");
    if (stacked.Pid() > 0) kill(stacked.Pid(), SIGTERM);
    if (!stacked.Exited(15000)) stacked.Kill();
    kill(manager, SIGTERM);
    waitpid(manager, &managerStatus, 0);
  }

  XCloseDisplay(display);
  return g_checks.Finish();
}
