// The script editor of the real korvane program, end to end on an X display (Xvfb): opened
// from "&Datei", a login script (WAITFOR "login:", PUTSTR "gast", DELAY 2000, STARTLOG
// "sitzung.log", STOPLOG) built with the Insert key, the commands dragged from the palette
// with the mouse and the values typed into "Befehlswert", saved through "Dateiwahl"; the editor
// closed and opened again, the file opened, a value changed and the question on closing
// answered with Yes. The file on disk is checked after each save.
//
// Usage: korvane_editor_test <path of korvane> [leak suppressions]
// (with DISPLAY set, for example by xvfb-run).
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/e2e/checklist.h"
#include "support/e2e/program_home.h"
#include "support/e2e/program_menu.h"
#include "support/e2e/started_program.h"
#include "support/e2e/x_desktop.h"
#include "support/temp_directory.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

namespace e2e = korvane::testing::e2e;
using e2e::FindWindow;
using e2e::Focus;
using e2e::PtyLine;
using e2e::Sleep;
using e2e::StartedProgram;
using e2e::WaitFor;
using e2e::XTest;

e2e::Checklist g_checks;

void Check(bool ok, const std::string& what) {
  g_checks.Check(ok, what);
}

// Where the editor's parts lie, from the palette's caption: the palette sits at (0, 0) of the
// statement space, which is at (235, 6) of the client area; the list is at (5, 5).
constexpr unsigned long kCaptionColour = 0x000080;
constexpr int kSpaceX = 235, kSpaceY = 6;
constexpr int kListX = 5, kListY = 5;
constexpr int kCaptionHeight = 18;
constexpr int kCellPitch = 37, kCellHalf = 19;
constexpr int kBoxCentre = 10 + 19;
constexpr int kRowPitch = 60;

// The bytes of the login script as the program stores it.
std::string LoginScriptBytes(const std::string& answer) {
  std::string bytes("\xEA\x03\x05\x00\x0A\x00\x01\x00", 8);
  auto record = [&](char kind, int value, const std::string& text) {
    bytes += std::string("\xEB\x03", 2);
    bytes += kind;
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>(value >> 8);
    bytes += static_cast<char>(text.size());
    bytes += '\0';
    bytes += text;
  };
  record(1, 0, "login:");
  record(2, 0, answer);
  record(0, 2000, "");
  record(3, 0, "sitzung.log");
  record(4, 0, "");
  return bytes;
}

class Editor {
 public:
  Editor(Display* d, const XTest& xtest, Window w) : d_(d), xtest_(xtest), window_(w) {}

  // Finds the palette's caption in what the window shows; false when it is not there.
  bool Locate() {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d_, window_, &attributes)) return false;
    XImage* image =
        XGetImage(d_, window_, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    bool found = false;
    for (int y = 0; y < attributes.height && !found; ++y) {
      for (int x = 0; x < attributes.width && !found; ++x) {
        if ((XGetPixel(image, x, y) & 0xFFFFFF) == kCaptionColour) {
          client_x_ = x - kSpaceX;
          client_y_ = y - kSpaceY;
          found = true;
        }
      }
    }
    XDestroyImage(image);
    return found;
  }

  // Drags the palette cell (column, row) onto the list's row.
  void DragCommand(int column, int row, int listRow) {
    int fromX, fromY, toX, toY;
    OnScreen(kSpaceX + kCellPitch * column + kCellHalf,
             kSpaceY + kCaptionHeight + kCellPitch * row + kCellHalf, fromX, fromY);
    OnRow(listRow, toX, toY);
    e2e::MoveMouse(d_, xtest_, fromX, fromY);
    Sleep(100);
    e2e::LeftButton(d_, xtest_, true);
    Sleep(100);
    for (int step = 1; step <= 8; ++step) {
      e2e::MoveMouse(d_, xtest_, fromX + (toX - fromX) * step / 8,
                     fromY + (toY - fromY) * step / 8);
      Sleep(40);
    }
    e2e::LeftButton(d_, xtest_, false);
    Sleep(200);
  }

  // Double-clicks the row, types the value into "Befehlswert" and confirms it.
  bool TypeValue(int listRow, const std::string& value) {
    int x, y;
    OnRow(listRow, x, y);
    e2e::MoveMouse(d_, xtest_, x, y);
    Sleep(100);
    for (int i = 0; i < 2; ++i) {
      e2e::LeftButton(d_, xtest_, true);
      e2e::LeftButton(d_, xtest_, false);
      Sleep(30);
    }
    Window dialog = 0;
    WaitFor([&] { return (dialog = FindWindow(d_, "Befehlswert")) != 0; }, 5000);
    if (dialog == 0) return false;
    Focus(d_, xtest_, dialog);
    Settle(XK_a, XK_Control_L);
    if (!e2e::TypeText(d_, xtest_, value)) return false;
    Settle(XK_Return);
    return WaitFor([&] { return FindWindow(d_, "Befehlswert") == 0; }, 5000);
  }

  // The "&Skript" menu's item by its mnemonic; Return takes the first, "&Öffnen".
  void Menu(KeySym item) {
    Focus(d_, xtest_, window_);
    Settle(XK_s, XK_Alt_L);
    Settle(item);
  }

  void Keys(KeySym key, int times) {
    Focus(d_, xtest_, window_);
    for (int i = 0; i < times; ++i) Settle(key);
  }

  void Settle(KeySym sym, KeySym modifier = NoSymbol) {
    e2e::Tap(d_, xtest_, sym, modifier);
    Sleep(150);
  }

 private:
  void OnScreen(int clientX, int clientY, int& x, int& y) const {
    e2e::ToScreen(d_, window_, client_x_ + clientX, client_y_ + clientY, x, y);
  }
  void OnRow(int row, int& x, int& y) const {
    OnScreen(kListX + kBoxCentre, kListY + kBoxCentre + kRowPitch * row, x, y);
  }

  Display* d_;
  const XTest& xtest_;
  Window window_;
  int client_x_ = 0, client_y_ = 0;
};

// Types the path into "Dateiwahl" and confirms it; true once the dialog has gone.
bool ChooseFile(Display* d, const XTest& xtest, const std::string& path) {
  Window dialog = 0;
  WaitFor([&] { return (dialog = FindWindow(d, "Dateiwahl")) != 0; }, 5000);
  if (dialog == 0) return false;
  Focus(d, xtest, dialog);
  e2e::Tap(d, xtest, XK_a, XK_Control_L);
  Sleep(150);
  if (!e2e::TypeText(d, xtest, path)) return false;
  e2e::Tap(d, xtest, XK_Return);
  return WaitFor([&] { return FindWindow(d, "Dateiwahl") == 0; }, 5000);
}

// Opens the editor with "&Datei" / "&Skript-Editor" from the main window.
Window OpenEditor(Display* d, const XTest& xtest, Window main) {
  Focus(d, xtest, main);
  e2e::Tap(d, xtest, XK_d, XK_Alt_L);
  Sleep(300);
  e2e::Tap(d, xtest, XK_s);
  Window editor = 0;
  WaitFor([&] { return (editor = FindWindow(d, "Skript-Editor")) != 0; }, 10000);
  Sleep(500);
  return editor;
}

std::string ReadFile(const std::string& path) {
  return korvane::testing::TempDirectory::ReadAll(path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s <korvane> [leak suppressions]\n", argv[0]);
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  XTest xtest;
  Display* display = e2e::OpenTestDisplay(xtest);
  if (display == nullptr) return 2;

  e2e::ProgramHome place;
  const std::string& home = place.Files();
  PtyLine line;
  if (!line.Ok()) return 2;
  StartedProgram korvane(argv[1], place.Environment(line.Device(), argc == 3 ? argv[2] : nullptr));

  Window main = 0;
  WaitFor([&] { return (main = FindWindow(display, "Korvane")) != 0; }, 15000);
  Check(main != 0, "the program runs");
  if (main == 0) return 1;
  line.ReadFor("ATE\r", 5000);
  Sleep(500);

  // Built and saved.
  Window window = OpenEditor(display, xtest, main);
  Check(window != 0, "\"&Skript-Editor\" opens the editor");
  if (window == 0) return g_checks.Finish();
  Editor editor(display, xtest, window);
  Check(editor.Locate(), "the palette \"Befehle\" shows");
  editor.Keys(XK_Insert, 5);
  const struct {
    int column, row;
    const char* value;
  } rows[] = {
      {0, 1, "login:"}, {0, 2, "gast"}, {0, 0, "2000"}, {1, 0, "sitzung.log"}, {1, 1, nullptr}};
  for (int i = 0; i < 5; ++i) {
    editor.DragCommand(rows[i].column, rows[i].row, i);
    if (rows[i].value != nullptr) {
      Check(editor.TypeValue(i, rows[i].value),
            std::string("\"Befehlswert\" takes \"") + rows[i].value + "\"");
    }
  }
  const std::string path = home + "login.scr";
  editor.Menu(XK_u);
  Check(ChooseFile(display, xtest, path), "\"Speichern unter\" asks for the file");
  Check(WaitFor([&] { return FindWindow(display, "Skript - [" + path + "]") != 0; }, 5000),
        "the title names the file");
  Check(ReadFile(path) == LoginScriptBytes("gast"), "the file holds the login script");
  editor.Menu(XK_b);
  Check(WaitFor([&] { return FindWindow(display, "Skript - [" + path + "]") == 0; }, 5000),
        "\"&Beenden\" closes the saved editor without a question");

  // Reopened, changed, and saved by the question on closing.
  window = OpenEditor(display, xtest, main);
  Check(window != 0, "the editor opens again");
  if (window == 0) return g_checks.Finish();
  Editor again(display, xtest, window);
  again.Menu(XK_Return);
  Check(ChooseFile(display, xtest, path), "\"&Öffnen\" asks for the file");
  Check(WaitFor([&] { return FindWindow(display, "Skript - [" + path + "]") != 0; }, 5000),
        "the opened file names the title");
  Check(again.Locate(), "the palette shows in the reopened editor");
  Check(again.TypeValue(1, "gast2"), "the answer is changed");
  again.Menu(XK_b);
  Window question = 0;
  WaitFor([&] { return (question = FindWindow(display, "Achtung")) != 0; }, 5000);
  Check(question != 0, "closing asks \"Skript verändert!\"");
  if (question != 0) {
    Focus(display, xtest, question);
    e2e::Tap(display, xtest, XK_Return);  // "Ja"
  }
  Check(WaitFor([&] { return FindWindow(display, "Skript - [" + path + "]") == 0; }, 5000),
        "Yes saves and closes the editor");
  Check(ReadFile(path) == LoginScriptBytes("gast2"), "the file holds the changed answer");

  const bool ended = e2e::QuitFromMenu(display, xtest, main, korvane);
  Check(ended && korvane.ExitedWithZero(),
        "\"&Beenden\" ends the program (" + korvane.Describe() + ")");
  XCloseDisplay(display);
  return g_checks.Finish();
}
