// Starts the real korvane program on an X display (Xvfb) with a pseudo-terminal as COM1 and a
// fresh home folder, and checks it from the outside: the init string reaches the modem, text
// from the modem shows in the terminal window, a second copy is refused without touching the
// files, "&Beenden" from the menu ends the program with its files written, and so does
// SIGTERM. Without a serial device the program shows the port message and works as a local
// screen; under a window manager that message stands above the start-up picture.
//
// Usage: korvane_smoke_test <path of korvane> [leak suppressions]
// (with DISPLAY set, for example by xvfb-run). The suppressions are handed to a program built
// with the sanitizers, for the memory that system libraries keep to the end on purpose.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dlfcn.h>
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

namespace {

int g_failures = 0;

// An X error (a window that went away, an image of a window not yet mapped) is an answer to
// look at, not a reason for Xlib to end the driver.
int IgnoreXError(Display*, XErrorEvent*) {
  return 0;
}

void Check(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok  " : "FAIL", what.c_str());
  if (!ok) ++g_failures;
}

void Sleep(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool WaitFor(const std::function<bool()>& done, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    Sleep(20);
  }
  return done();
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// XTest, loaded at run time so that only the library (not its headers) is needed.
using FakeKeyFn = int (*)(Display*, unsigned int, Bool, unsigned long);
using FakeMotionFn = int (*)(Display*, int, int, int, unsigned long);

struct XTest {
  FakeKeyFn key = nullptr;
  FakeMotionFn motion = nullptr;
  bool Load() {
    void* lib = dlopen("libXtst.so.6", RTLD_NOW);
    if (lib == nullptr) return false;
    key = reinterpret_cast<FakeKeyFn>(dlsym(lib, "XTestFakeKeyEvent"));
    motion = reinterpret_cast<FakeMotionFn>(dlsym(lib, "XTestFakeMotionEvent"));
    return key != nullptr && motion != nullptr;
  }
};

std::string WindowName(Display* d, Window w) {
  char* name = nullptr;
  std::string result;
  if (XFetchName(d, w, &name) && name != nullptr) {
    result = name;
    XFree(name);
  }
  return result;
}

// The viewable top-level window called `title`, or 0.
Window FindWindow(Display* d, const std::string& title) {
  Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
  unsigned int count = 0;
  Window found = 0;
  if (!XQueryTree(d, root, &root, &parent, &children, &count)) return 0;
  for (unsigned int i = 0; i < count && found == 0; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(d, children[i], &attributes) && attributes.map_state == IsViewable &&
        WindowName(d, children[i]) == title) {
      found = children[i];
    }
  }
  if (children != nullptr) XFree(children);
  return found;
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

// Whether the window says it is a splash screen (the start-up picture).
bool IsSplash(Display* d, Window w) {
  const Atom windowType = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
  const Atom splash = XInternAtom(d, "_NET_WM_WINDOW_TYPE_SPLASH", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(d, w, windowType, 0, 16, False, XA_ATOM, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && format == 32) {
    const auto* atoms = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count; ++i) found = found || atoms[i] == splash;
  }
  if (data != nullptr) XFree(data);
  return found;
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
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (r < 80 && g < 80 && b < 80) ++dark;
    }
  }
  XDestroyImage(image);
  return dark;
}

void Key(Display* d, const XTest& xtest, KeySym sym, bool press) {
  xtest.key(d, XKeysymToKeycode(d, sym), press ? True : False, CurrentTime);
  XFlush(d);
}

void Tap(Display* d, const XTest& xtest, KeySym sym, KeySym modifier = NoSymbol) {
  if (modifier != NoSymbol) Key(d, xtest, modifier, true);
  Key(d, xtest, sym, true);
  Key(d, xtest, sym, false);
  if (modifier != NoSymbol) Key(d, xtest, modifier, false);
  Sleep(150);
}

void Focus(Display* d, const XTest& xtest, Window w) {
  XWindowAttributes attributes;
  XGetWindowAttributes(d, w, &attributes);
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), attributes.width / 2, attributes.height / 2, &x,
                        &y, &child);
  xtest.motion(d, -1, x, y, CurrentTime);
  XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
  XFlush(d);
  Sleep(200);
}

struct Program {
  pid_t pid = -1;
  int status = -1;
  bool Exited(int ms) {
    return WaitFor(
        [&] {
          if (pid < 0) return true;
          if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return true;
          }
          return false;
        },
        ms);
  }
  void Kill() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      pid = -1;
    }
  }
  bool ExitedWithZero() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
  std::string Describe() const {
    if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "still running";
  }
};

Program Start(const std::string& program, const std::vector<std::string>& environment) {
  Program p;
  p.pid = fork();
  if (p.pid == 0) {
    for (const std::string& entry : environment) putenv(strdup(entry.c_str()));
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s <korvane> [leak suppressions]\n", argv[0]);
    return 2;
  }
  const std::string program = argv[1];

  Display* display = XOpenDisplay(nullptr);
  XSetErrorHandler(&IgnoreXError);
  XTest xtest;
  if (display == nullptr || !xtest.Load()) {
    std::fprintf(stderr, "no X display with XTest\n");
    return 2;
  }

  char folder[] = "/tmp/korvane-smoke-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 2;
  const std::string home = std::string(folder) + "/";
  const std::string runtime = home + "run";
  mkdir(runtime.c_str(), 0700);
  const std::string files = home + "files/";
  mkdir(files.c_str(), 0700);

  const int modem = posix_openpt(O_RDWR | O_NOCTTY);
  if (modem < 0 || grantpt(modem) != 0 || unlockpt(modem) != 0) return 2;
  termios raw{};
  tcgetattr(modem, &raw);
  cfmakeraw(&raw);
  tcsetattr(modem, TCSANOW, &raw);
  const std::string device = ptsname(modem);

  std::vector<std::string> environment = {"KORVANE_HOME=" + files, "KORVANE_COM1=" + device,
                                          "XDG_RUNTIME_DIR=" + runtime, "QT_QPA_PLATFORM=xcb"};
  if (argc == 3) environment.push_back(std::string("LSAN_OPTIONS=suppressions=") + argv[2]);

  Program first = Start(program, environment);

  // The init string reaches the modem.
  std::string received;
  WaitFor(
      [&] {
        pollfd p{modem, POLLIN, 0};
        if (poll(&p, 1, 0) > 0) {
          char buf[256];
          const ssize_t n = read(modem, buf, sizeof buf);
          if (n > 0) received.append(buf, static_cast<size_t>(n));
        }
        return received.find("ATE\r") != std::string::npos;
      },
      15000);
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
  Program second = Start(program, environment);
  Window refusal = 0;
  WaitFor([&] { return (refusal = FindWindow(display, "Achtung")) != 0; }, 10000);
  Check(refusal != 0, "a second copy shows its message box \"Achtung\"");
  if (refusal != 0) {
    Focus(display, xtest, refusal);
    Tap(display, xtest, XK_Return);
  }
  const bool secondEnded = second.Exited(10000);
  Check(secondEnded && second.ExitedWithZero(),
        "the second copy ends with exit code 0 (" + second.Describe() + ")");
  if (!secondEnded) second.Kill();
  Check(std::filesystem::is_empty(files), "nothing has been written while the program runs");

  // "&Beenden" from the menu.
  Focus(display, xtest, window);
  Tap(display, xtest, XK_d, XK_Alt_L);
  Sleep(300);
  Tap(display, xtest, XK_b);
  const bool ended = first.Exited(15000);
  Check(ended && first.ExitedWithZero(),
        "\"&Beenden\" ends the program with exit code 0 (" + first.Describe() + ")");
  if (!ended) first.Kill();

  Check(ReadFile(files + "KORVANE.INI") ==
            "[Korvane]\nW\xC3\xA4hl-Pr\xC3\xA4"
            "fix=ATDP\nModem-Init=ATE\nEcho=J\n",
        "KORVANE.INI holds the three keys");
  Check(ReadFile(files + "KORVANE.STM").size() == 8, "KORVANE.STM holds an empty directory");
  Check(ReadFile(files + "KORVANE.PRM").size() == 29, "KORVANE.PRM holds the port parameters");

  // SIGTERM ends a second run in order, without asking: the files are written again.
  std::filesystem::remove(files + "KORVANE.INI");
  std::filesystem::remove(files + "KORVANE.STM");
  Program again = Start(program, environment);
  Window second_window = 0;
  WaitFor([&] { return (second_window = FindWindow(display, "Korvane")) != 0; }, 15000);
  Check(second_window != 0, "the program starts again after it ended");
  Sleep(300);
  if (again.pid > 0) kill(again.pid, SIGTERM);
  const bool terminated = again.Exited(15000);
  Check(terminated && again.ExitedWithZero(),
        "SIGTERM ends the program in order (" + again.Describe() + ")");
  if (!terminated) again.Kill();
  Check(ReadFile(files + "KORVANE.STM").size() == 8 &&
            ReadFile(files + "KORVANE.INI").find("Echo=J") != std::string::npos,
        "after SIGTERM the profile and the directory are written");

  // Without a serial device: the port message, then a local screen for typed text.
  std::vector<std::string> noDevice = environment;
  noDevice[1] = "KORVANE_COM1=" + home + "no-such-device";
  Program local = Start(program, noDevice);
  Window portMessage = 0;
  WaitFor([&] { return (portMessage = FindWindow(display, "Fehler")) != 0; }, 15000);
  Check(portMessage != 0, "without a serial device the port message \"Fehler\" is shown");
  if (portMessage != 0) {
    Focus(display, xtest, portMessage);
    Tap(display, xtest, XK_Return);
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
      Tap(display, xtest, key);
    }
    int localAfter = localBefore;
    WaitFor([&] { return (localAfter = DarkPixels(display, localWindow)) > localBefore + 50; },
            5000);
    Check(localAfter > localBefore + 50, "typed text shows on the local screen (" +
                                             std::to_string(localBefore) + " -> " +
                                             std::to_string(localAfter) + " dark pixels)");
    Tap(display, xtest, XK_d, XK_Alt_L);
    Sleep(300);
    Tap(display, xtest, XK_b);
  }
  const bool localEnded = local.Exited(15000);
  Check(localEnded && local.ExitedWithZero(),
        "the local screen ends with \"&Beenden\" (" + local.Describe() + ")");
  if (!localEnded) local.Kill();

  // SIGTERM while the port message of the start is still open ends the program in order too.
  std::filesystem::remove(files + "KORVANE.INI");
  Program waiting = Start(program, noDevice);
  Window waitingMessage = 0;
  WaitFor([&] { return (waitingMessage = FindWindow(display, "Fehler")) != 0; }, 15000);
  Check(waitingMessage != 0, "the port message is shown again");
  if (waiting.pid > 0) kill(waiting.pid, SIGTERM);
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
    Program stacked = Start(program, noDevice);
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
    if (stacked.pid > 0) kill(stacked.pid, SIGTERM);
    if (!stacked.Exited(15000)) stacked.Kill();
    kill(manager, SIGTERM);
    waitpid(manager, &managerStatus, 0);
  }

  close(modem);
  XCloseDisplay(display);
  std::filesystem::remove_all(folder);
  std::printf("%s\n", g_failures == 0 ? "all passed" : "FAILED");
  return g_failures == 0 ? 0 : 1;
}
