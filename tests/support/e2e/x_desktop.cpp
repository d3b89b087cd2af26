/*
 * Finds windows and fakes keyboard and mouse input on an X display, using plain Xlib and the XTest
 * extension. OpenTestDisplay comes first: it loads the XTest functions that the input helpers call
 * through the XTest object. Input is synchronised with the server after each event, but the
 * program reacts in its own time, so callers either sleep briefly or poll a condition with
 * WaitFor.
 */
#include "x_desktop.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <thread>

#include <X11/Xatom.h>
#include <X11/keysym.h>

namespace korvane::testing::e2e {

// Xlib's default handler ends the process on an error. Windows of another program can vanish
// between being listed and being asked about, so errors are dropped and the calls' return values
// are used instead.
int IgnoreXError(Display*, XErrorEvent*) {
  return 0;
}

bool XTest::Load() {
  // The library stays loaded, since the function pointers taken from it are used for the rest of
  // the test.
  void* lib = dlopen("libXtst.so.6", RTLD_NOW);
  if (lib == nullptr) return false;
  key = reinterpret_cast<FakeKeyFn>(dlsym(lib, "XTestFakeKeyEvent"));
  motion = reinterpret_cast<FakeMotionFn>(dlsym(lib, "XTestFakeMotionEvent"));
  button = reinterpret_cast<FakeButtonFn>(dlsym(lib, "XTestFakeButtonEvent"));
  return key != nullptr && motion != nullptr && button != nullptr;
}

Display* OpenTestDisplay(XTest& xtest) {
  Display* display = XOpenDisplay(nullptr);
  // The handler applies to the whole process, not just to this display.
  XSetErrorHandler(&IgnoreXError);
  if (display == nullptr || !xtest.Load()) {
    std::fprintf(stderr, "no X display with XTest\n");
    return nullptr;
  }
  return display;
}

// The UTF-8 name comes first because titles may hold umlauts; the older WM_NAME is asked for when
// that is missing or empty.
std::string WindowName(Display* d, Window w) {
  const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string result;
  // The length is given in units of 32 bits, so 1024 allows for up to 4096 bytes of title.
  if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && format == 8) {
    result.assign(reinterpret_cast<const char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  if (!result.empty()) return result;
  char* name = nullptr;
  if (XFetchName(d, w, &name) && name != nullptr) {
    result = name;
    XFree(name);
  }
  return result;
}

namespace {

// Whether the window's _NET_WM_WINDOW_TYPE holds one of `wanted`.
bool HasWindowType(Display* d, Window w, std::initializer_list<const char*> wanted) {
  const Atom windowType = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(d, w, windowType, 0, 16, False, XA_ATOM, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && format == 32) {
    // Xlib hands out format 32 data as an array of long, even where long has 64 bits, so reading
    // it as 32-bit values would go wrong.
    const auto* atoms = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      for (const char* name : wanted) found = found || atoms[i] == XInternAtom(d, name, False);
    }
  }
  if (data != nullptr) XFree(data);
  return found;
}

// The first viewable top-level window for which `match` holds, or 0.
template <typename Match>
Window FindTopLevel(Display* d, Match match) {
  Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
  unsigned int count = 0;
  Window found = 0;
  // The children come in stacking order from the bottom up, so among several matches the lowest
  // window is found.
  if (!XQueryTree(d, root, &root, &parent, &children, &count)) return 0;
  for (unsigned int i = 0; i < count && found == 0; ++i) {
    XWindowAttributes attributes;
    // A window that has gone since the list was made yields 0 here and is passed over.
    if (XGetWindowAttributes(d, children[i], &attributes) && attributes.map_state == IsViewable &&
        match(children[i], attributes)) {
      found = children[i];
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace

bool IsSplash(Display* d, Window w) {
  return HasWindowType(d, w, {"_NET_WM_WINDOW_TYPE_SPLASH"});
}

// The title must match exactly. A splash screen is left out even if it bears the same title as the
// window looked for.
Window FindWindow(Display* d, const std::string& title) {
  return FindTopLevel(d, [&](Window w, const XWindowAttributes&) {
    return WindowName(d, w) == title && !IsSplash(d, w);
  });
}

Window FindMenuPopup(Display* d, Window except) {
  // Menus are override-redirect windows (no window manager frames or moves them). Their
  // window type is no help: Qt sets it for a menu's first showing only.
  return FindTopLevel(d, [&](Window w, const XWindowAttributes& attributes) {
    // Tooltips are override-redirect windows as well and would otherwise pass for a menu.
    return w != except && attributes.override_redirect &&
           !HasWindowType(d, w, {"_NET_WM_WINDOW_TYPE_TOOLTIP"});
  });
}

void Focus(Display* d, const XTest& xtest, Window w) {
  XWindowAttributes attributes;
  XGetWindowAttributes(d, w, &attributes);
  int x = 0, y = 0;
  Window child;
  // Converts the window's middle to screen coordinates: a 400 by 300 window at 100, 50 gives 300,
  // 200. The pointer goes there along with the focus.
  XTranslateCoordinates(d, w, DefaultRootWindow(d), attributes.width / 2, attributes.height / 2, &x,
                        &y, &child);
  xtest.motion(d, -1, x, y, CurrentTime);
  XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
  XSync(d, False);
  // XSync covers the server alone; the pause gives the program time to handle the focus change
  // before keys follow.
  Sleep(200);
}

void Key(Display* d, const XTest& xtest, KeySym sym, bool press) {
  // XTest takes keycodes, that is physical keys, so a keysym says which key is pressed and Shift
  // has to be pressed separately.
  xtest.key(d, XKeysymToKeycode(d, sym), press ? True : False, CurrentTime);
  XSync(d, False);
}

void Tap(Display* d, const XTest& xtest, KeySym sym, KeySym modifier) {
  if (modifier != NoSymbol) Key(d, xtest, modifier, true);
  Key(d, xtest, sym, true);
  Key(d, xtest, sym, false);
  // The modifier is released last, so it is down for the whole stroke and does not stick for the
  // next one.
  if (modifier != NoSymbol) Key(d, xtest, modifier, false);
}

void TapAndSettle(Display* d, const XTest& xtest, KeySym sym, KeySym modifier) {
  Tap(d, xtest, sym, modifier);
  Sleep(kSettleMs);
}

// The pairs with Shift follow the US keyboard layout: ':' is Shift and the semicolon key, 'C' is
// Shift and the c key. A character outside the table, such as a byte of a UTF-8 umlaut, returns
// false with the characters before it already typed.
bool TypeText(Display* d, const XTest& xtest, const std::string& text) {
  for (char c : text) {
    KeySym sym = NoSymbol, modifier = NoSymbol;
    if (c >= 'a' && c <= 'z') sym = XK_a + (c - 'a');
    if (c >= 'A' && c <= 'Z') sym = XK_a + (c - 'A'), modifier = XK_Shift_L;
    if (c >= '0' && c <= '9') sym = XK_0 + (c - '0');
    if (c == ' ') sym = XK_space;
    if (c == '/') sym = XK_slash;
    if (c == '.') sym = XK_period;
    if (c == '-') sym = XK_minus;
    if (c == '_') sym = XK_minus, modifier = XK_Shift_L;
    if (c == ':') sym = XK_semicolon, modifier = XK_Shift_L;
    if (c == ';') sym = XK_semicolon;
    if (c == '$') sym = XK_4, modifier = XK_Shift_L;
    if (c == '>') sym = XK_period, modifier = XK_Shift_L;
    if (c == '?') sym = XK_slash, modifier = XK_Shift_L;
    if (sym == NoSymbol) return false;
    Tap(d, xtest, sym, modifier);
  }
  return true;
}

void MoveMouse(Display* d, const XTest& xtest, int x, int y) {
  xtest.motion(d, -1, x, y, CurrentTime);
  XSync(d, False);
}

void LeftButton(Display* d, const XTest& xtest, bool press) {
  xtest.button(d, Button1, press ? True : False, CurrentTime);
  XSync(d, False);
}

void ToScreen(Display* d, Window w, int x, int y, int& screenX, int& screenY) {
  Window child;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), x, y, &screenX, &screenY, &child);
}

void Sleep(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The condition is polled every stepMs and may have side effects, which callers use to hand out a
// window they found. It is tried once more after the deadline, so even an ms of 0 gives it one
// chance, and a success during the last sleep still counts.
bool WaitFor(const std::function<bool()>& done, int ms, int stepMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    Sleep(stepMs);
  }
  return done();
}

}  // namespace korvane::testing::e2e
