// The real korvane program's windows under a window manager (openbox on Xvfb), checked from the
// outside as the window manager sees them: the script editor is owned by the main window
// (WM_TRANSIENT_FOR), opens inside its client area below the menu bar, stays above it when the
// user clicks into the terminal, and is minimised and restored with it; a modal dialog and the
// message box of a refused second copy ask for no minimise or maximise button; and ending the
// program while the editor holds an unsaved script asks "Skript verändert!" with the main window
// still shown: "Abbrechen" leaves the whole program running with both windows, "Nein" ends it in
// order.
//
// Usage: korvane_windows_test <path of korvane> [leak suppressions]
// (with DISPLAY set, for example by xvfb-run, and no window manager running on it).
// Qt before Xlib, whose macros (Bool, Status, None) would break Qt's headers.
// clang-format off
#include "toolkit/workspace_colour.h"
// clang-format on

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/e2e/checklist.h"
#include "support/e2e/program_home.h"
#include "support/e2e/started_program.h"
#include "support/e2e/x_desktop.h"
#include "support/temp_directory.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

namespace e2e = korvane::testing::e2e;
using e2e::Sleep;
using e2e::TapAndSettle;
using e2e::WaitFor;

e2e::Checklist g_checks;

void Check(bool ok, const std::string& what) {
  g_checks.Check(ok, what);
}

// A property of 32-bit items (windows, atoms, cardinals); empty when the window has none.
std::vector<unsigned long> Property(Display* d, Window w, const char* name, Atom type) {
  std::vector<unsigned long> items;
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1024, False, type, &actual, &format,
                         &count, &after, &data) == Success &&
      data != nullptr && format == 32) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    items.assign(values, values + count);
  }
  if (data != nullptr) XFree(data);
  return items;
}

// The client windows the window manager keeps, from bottom to top.
std::vector<Window> Stacking(Display* d) {
  const std::vector<unsigned long> items =
      Property(d, DefaultRootWindow(d), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
  return {items.begin(), items.end()};
}

int StackIndex(Display* d, Window w) {
  const std::vector<Window> clients = Stacking(d);
  for (size_t i = 0; i < clients.size(); ++i) {
    if (clients[i] == w) return static_cast<int>(i);
  }
  return -1;
}

bool Viewable(Display* d, Window w) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(d, w, &attributes) && attributes.map_state == IsViewable;
}

// The managed, shown client window called `title`, or 0. The start-up picture is never one.
Window FindClient(Display* d, const std::string& title) {
  for (Window w : Stacking(d)) {
    if (Viewable(d, w) && e2e::WindowName(d, w) == title && !e2e::IsSplash(d, w)) return w;
  }
  return 0;
}

Window WaitForClient(Display* d, const std::string& title, int ms = 15000) {
  Window w = 0;
  WaitFor([&] { return (w = FindClient(d, title)) != 0; }, ms);
  return w;
}

// Asks the window manager to make `w` the active window (and to restore it when minimised).
void Activate(Display* d, Window w) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = w;
  event.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // from a pager: the window manager does as it is told
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
  XSync(d, False);
}

bool Active(Display* d, Window w) {
  const std::vector<unsigned long> active =
      Property(d, DefaultRootWindow(d), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  return !active.empty() && active.front() == w;
}

bool ActivateAndWait(Display* d, Window w) {
  Activate(d, w);
  const bool active = WaitFor([&] { return Active(d, w); }, 5000);
  Sleep(200);
  return active;
}

// The window's WM_STATE: 1 normal, 3 iconic, 0 none.
unsigned long WmState(Display* d, Window w) {
  const Atom wmState = XInternAtom(d, "WM_STATE", False);
  const std::vector<unsigned long> state = Property(d, w, "WM_STATE", wmState);
  return state.empty() ? 0 : state.front();
}

// The top-left corner of the window's frame (the window manager's decoration) on the screen.
void FrameTopLeft(Display* d, Window w, int& x, int& y) {
  Window child = 0;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  const std::vector<unsigned long> extents =
      Property(d, w, "_NET_FRAME_EXTENTS", XA_CARDINAL);  // left, right, top, bottom
  if (extents.size() == 4) {
    x -= static_cast<int>(extents[0]);
    y -= static_cast<int>(extents[2]);
  }
}

// The first row of the main window, from its top, that shows the client area's workspace
// colour at column x: the row below the menu bar. -1 when there is none.
int ClientTop(Display* d, Window w, int x) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(d, w, &attributes)) return -1;
  XImage* image = XGetImage(d, w, x, 0, 1, attributes.height, AllPlanes, ZPixmap);
  if (image == nullptr) return -1;
  int top = -1;
  for (int y = 0; y < attributes.height && top < 0; ++y) {
    if ((XGetPixel(image, 0, y) & 0xFFFFFF) == (korvane::kWorkspaceColour & 0xFFFFFF)) top = y;
  }
  XDestroyImage(image);
  return top;
}

// Motif window manager hints: functions and decorations that ask for minimise and maximise.
constexpr unsigned long kMwmFlagFunctions = 1, kMwmFlagDecorations = 2;
constexpr unsigned long kMwmFunctionAll = 1, kMwmFunctionMinimise = 8, kMwmFunctionMaximise = 16;
constexpr unsigned long kMwmDecorationAll = 1, kMwmDecorationMinimise = 32,
                        kMwmDecorationMaximise = 64;

// Whether the window asks for neither a minimise nor a maximise button or function, and the
// window manager offers it no maximising.
bool AsksForNoMinimiseOrMaximise(Display* d, Window w) {
  const Atom motif = XInternAtom(d, "_MOTIF_WM_HINTS", False);
  const std::vector<unsigned long> hints = Property(d, w, "_MOTIF_WM_HINTS", motif);
  if (hints.size() < 3) return false;
  const unsigned long flags = hints[0], functions = hints[1], decorations = hints[2];
  const bool functionsOk =
      (flags & kMwmFlagFunctions) != 0 &&
      (functions & (kMwmFunctionAll | kMwmFunctionMinimise | kMwmFunctionMaximise)) == 0;
  const bool decorationsOk =
      (flags & kMwmFlagDecorations) == 0 ||
      (decorations & (kMwmDecorationAll | kMwmDecorationMinimise | kMwmDecorationMaximise)) == 0;
  const Atom maximise = XInternAtom(d, "_NET_WM_ACTION_MAXIMIZE_VERT", False);
  for (unsigned long action : Property(d, w, "_NET_WM_ALLOWED_ACTIONS", XA_ATOM)) {
    if (action == maximise) return false;
  }
  return functionsOk && decorationsOk;
}

bool TransientFor(Display* d, Window w, Window owner) {
  Window parent = 0;
  return XGetTransientForHint(d, w, &parent) && parent == owner;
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

  const pid_t manager = fork();
  if (manager == 0) {
    execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    _exit(127);
  }
  const bool managed = WaitFor(
      [&] {
        return !Property(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty();
      },
      15000);
  Check(managed, "a window manager (openbox) runs");
  if (!managed) return 1;

  e2e::ProgramHome place;
  e2e::PtyLine line;
  const std::vector<std::string> environment =
      place.Environment(line.Device(), argc == 3 ? argv[2] : nullptr);
  e2e::StartedProgram korvane(program, environment);
  const Window main = WaitForClient(d, "Korvane");
  Check(main != 0, "the main window \"Korvane\" is shown");
  if (main == 0) return g_checks.Finish();
  line.ReadFor("ATE\r", 15000);  // the set-up is done

  // The script editor: owned by the main window, inside its client area.
  ActivateAndWait(d, main);
  TapAndSettle(d, xtest, XK_d, XK_Alt_L);
  TapAndSettle(d, xtest, XK_s);
  const Window editor = WaitForClient(d, "Skript-Editor");
  Check(editor != 0, "\"&Skript-Editor\" opens the editor");
  if (editor == 0) return g_checks.Finish();
  Check(TransientFor(d, editor, main), "the editor is owned by the main window (WM_TRANSIENT_FOR)");
  int mainX = 0, mainY = 0, editorX = 0, editorY = 0;
  Window child = 0;
  XTranslateCoordinates(d, main, DefaultRootWindow(d), 0, 0, &mainX, &mainY, &child);
  FrameTopLeft(d, editor, editorX, editorY);
  XWindowAttributes mainAttributes;
  XGetWindowAttributes(d, main, &mainAttributes);
  const int clientTop = ClientTop(d, main, mainAttributes.width - 40);
  Check(clientTop > 0 && editorY >= mainY + clientTop && editorX >= mainX,
        "the editor opens inside the main window's client area (frame at " +
            std::to_string(editorX) + "," + std::to_string(editorY) + ", client area from y " +
            std::to_string(mainY + clientTop) + ")");

  // A click into the terminal window does not bury the editor.
  int clickX = 0, clickY = 0;
  e2e::ToScreen(d, main, mainAttributes.width / 2 + 100, mainAttributes.height / 2, clickX, clickY);
  e2e::MoveMouse(d, xtest, clickX, clickY);
  e2e::LeftButton(d, xtest, true);
  e2e::LeftButton(d, xtest, false);
  // The window manager restacks before it reports the main window active.
  WaitFor([&] { return Active(d, main); }, 5000);
  Check(StackIndex(d, editor) > StackIndex(d, main),
        "after a click into the terminal the editor stays above the main window (" +
            std::to_string(StackIndex(d, editor)) + " over " + std::to_string(StackIndex(d, main)) +
            ")");

  // Minimised and restored with the main window.
  XIconifyWindow(d, main, DefaultScreen(d));
  XSync(d, False);
  Check(WaitFor([&] { return WmState(d, main) == IconicState && !Viewable(d, editor); }, 5000),
        "minimising the main window hides the editor with it");
  Activate(d, main);
  Check(WaitFor([&] { return Viewable(d, main) && Viewable(d, editor); }, 5000),
        "restoring the main window brings the editor back");

  // A modal dialog: owned, without minimise or maximise.
  ActivateAndWait(d, main);
  TapAndSettle(d, xtest, XK_e, XK_Alt_L);
  TapAndSettle(d, xtest, XK_m);
  const Window modem = WaitForClient(d, "Modem", 10000);
  Check(modem != 0 && TransientFor(d, modem, main) && AsksForNoMinimiseOrMaximise(d, modem),
        "the modal dialog \"Modem\" is owned by the main window and asks for no minimise or "
        "maximise button");
  if (modem != 0) {
    ActivateAndWait(d, modem);
    TapAndSettle(d, xtest, XK_Escape);
    WaitFor([&] { return FindClient(d, "Modem") == 0; }, 5000);
  }

  // A second copy for the same folder: its message box has no owner and no minimise or
  // maximise either.
  {
    e2e::StartedProgram second(program, environment);
    const Window refusal = WaitForClient(d, "Achtung");
    Check(refusal != 0 && AsksForNoMinimiseOrMaximise(d, refusal),
          "the message box of a second copy asks for no minimise or maximise button");
    if (refusal != 0) {
      ActivateAndWait(d, refusal);
      TapAndSettle(d, xtest, XK_Return);
    }
    if (!second.Exited(10000)) second.Kill();
  }

  // An unsaved script, and the end asked for: the question comes with the main window shown,
  // and "Abbrechen" leaves everything running.
  ActivateAndWait(d, editor);
  TapAndSettle(d, xtest, XK_Insert);
  ActivateAndWait(d, main);
  TapAndSettle(d, xtest, XK_d, XK_Alt_L);
  TapAndSettle(d, xtest, XK_b);
  Window question = WaitForClient(d, "Achtung", 10000);
  Check(question != 0 && Viewable(d, main),
        "\"&Beenden\" with an unsaved script asks \"Skript verändert!\" while the main window is "
        "shown");
  if (question != 0) {
    ActivateAndWait(d, question);
    TapAndSettle(d, xtest, XK_Escape);  // "Abbrechen"
  }
  WaitFor([&] { return FindClient(d, "Achtung") == 0; }, 5000);
  Check(!korvane.Exited(1000) && Viewable(d, main) && Viewable(d, editor) &&
            WmState(d, main) == NormalState,
        "\"Abbrechen\" leaves the program running with its main window and the editor shown");
  Check(!std::filesystem::exists(place.Files() + "KORVANE.INI"),
        "nothing is written while the program runs on");

  // "Nein" lets the script go: the program ends in order.
  ActivateAndWait(d, main);
  TapAndSettle(d, xtest, XK_d, XK_Alt_L);
  TapAndSettle(d, xtest, XK_b);
  question = WaitForClient(d, "Achtung", 10000);
  Check(question != 0, "\"&Beenden\" asks again");
  if (question != 0) {
    ActivateAndWait(d, question);
    TapAndSettle(d, xtest, XK_Tab);    // from "Ja" to "Nein"
    TapAndSettle(d, xtest, XK_space);  // "Nein"
  }
  const bool ended = korvane.Exited(15000);
  Check(ended && korvane.ExitedWithZero(),
        "after \"Nein\" the program ends with exit code 0 (" + korvane.Describe() + ")");
  if (!ended) korvane.Kill();
  Check(std::filesystem::exists(place.Files() + "KORVANE.INI") &&
            std::filesystem::exists(place.Files() + "KORVANE.STM"),
        "the program's files are written at its end");

  kill(manager, SIGTERM);
  waitpid(manager, nullptr, 0);
  XCloseDisplay(d);
  return g_checks.Finish();
}
