// What the programs that drive the real korvane program (and other X clients) from the outside
// share: typing and pointing through XTest, finding a top-level window by its title, giving it
// the focus, and small waits. Plain Xlib, no GoogleTest, so a benchmark can use it too.
#pragma once

#include <functional>
#include <string>

#include <X11/Xlib.h>

namespace korvane::testing::e2e {

// An X error (a window that went away, an image of a window not yet mapped) is an answer to
// look at, not a reason for Xlib to end the program: install with XSetErrorHandler.
int IgnoreXError(Display*, XErrorEvent*);

// XTest, loaded at run time so that only the library (not its headers) is needed.
struct XTest {
  using FakeKeyFn = int (*)(Display*, unsigned int, Bool, unsigned long);
  using FakeMotionFn = int (*)(Display*, int, int, int, unsigned long);
  using FakeButtonFn = int (*)(Display*, unsigned int, Bool, unsigned long);

  FakeKeyFn key = nullptr;
  FakeMotionFn motion = nullptr;
  FakeButtonFn button = nullptr;
  // False when the extension's library or its functions are missing.
  bool Load();
};

// The display named by DISPLAY, with X errors ignored and XTest loaded; null (and a line on
// stderr) when there is no display or no XTest.
Display* OpenTestDisplay(XTest& xtest);

// The window's title in UTF-8: _NET_WM_NAME, else WM_NAME (which holds plain ASCII titles).
std::string WindowName(Display* d, Window w);
// Whether the window says it is a splash screen.
bool IsSplash(Display* d, Window w);
// The viewable top-level window called `title`, or 0. A splash screen is never one.
Window FindWindow(Display* d, const std::string& title);
// A viewable menu popup (a drop-down menu of a menu bar or a context menu) other than
// `except`, or 0: a top-level override-redirect window that is no tooltip.
Window FindMenuPopup(Display* d, Window except = 0);

// Points at the middle of the window and gives it the keyboard focus.
void Focus(Display* d, const XTest& xtest, Window w);
// Presses or releases one key; returns once the server has the event.
void Key(Display* d, const XTest& xtest, KeySym sym, bool press);
// Presses and releases a key, with a modifier held around it when one is given.
void Tap(Display* d, const XTest& xtest, KeySym sym, KeySym modifier = NoSymbol);
// Tap, then a moment (kSettleMs) for the program to act on the key before the next one.
constexpr int kSettleMs = 150;
void TapAndSettle(Display* d, const XTest& xtest, KeySym sym, KeySym modifier = NoSymbol);

// Types `text` key by key on the US layout: letters (capitals with Shift), digits, space,
// "/.-_:" (what the tests' paths and names hold) and "$?;>" (for the command lines they type
// into a shell). False when it meets any other character.
bool TypeText(Display* d, const XTest& xtest, const std::string& text);

// Moves the mouse to the screen point; presses or releases its left button there.
void MoveMouse(Display* d, const XTest& xtest, int x, int y);
void LeftButton(Display* d, const XTest& xtest, bool press);
// Where a point of the window lies on the screen.
void ToScreen(Display* d, Window w, int x, int y, int& screenX, int& screenY);

void Sleep(int ms);
// Asks `done` every `stepMs` until it holds or `ms` have passed; its last answer.
bool WaitFor(const std::function<bool()>& done, int ms, int stepMs = 20);

}  // namespace korvane::testing::e2e
