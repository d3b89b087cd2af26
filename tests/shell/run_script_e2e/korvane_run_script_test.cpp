// scripts/run.sh and the single-instance rule, end to end on an X display (Xvfb), with the
// program of an existing build (KORVANE_BUILD_DIR): a second copy on the same program folder is
// refused with "Korvane läuft bereits!" and the script fails, for the user's own folder and for
// the demo home alike, and touches neither; a copy on another folder starts beside the first;
// and the demo home is kept: what the user put in it is still there after the demo started.
//
// Usage: korvane_run_script_test <scripts/run.sh> <build folder> [leak suppressions]
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/e2e/checklist.h"
#include "support/e2e/program_home.h"
#include "support/e2e/started_program.h"
#include "support/e2e/x_desktop.h"
#include "support/temp_directory.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

namespace e2e = korvane::testing::e2e;
namespace fs = std::filesystem;
using e2e::WaitFor;

e2e::Checklist g_checks;

void Check(bool ok, const std::string& what) {
  g_checks.Check(ok, what);
}

// The shown top-level windows called `title`.
std::vector<Window> Windows(Display* d, const std::string& title) {
  std::vector<Window> found;
  Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, root, &root, &parent, &children, &count)) return found;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(d, children[i], &attributes) && attributes.map_state == IsViewable &&
        e2e::WindowName(d, children[i]) == title && !e2e::IsSplash(d, children[i])) {
      found.push_back(children[i]);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

// A main window "Korvane" that is not among `known`, or 0.
Window NewMainWindow(Display* d, const std::set<Window>& known, int ms) {
  Window fresh = 0;
  WaitFor(
      [&] {
        for (Window w : Windows(d, "Korvane")) {
          if (!known.count(w)) fresh = w;
        }
        return fresh != 0;
      },
      ms);
  return fresh;
}

// The process that shows the window (_NET_WM_PID), or 0.
pid_t WindowPid(Display* d, Window w) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  pid_t pid = 0;
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                         &type, &format, &count, &after, &data) == Success &&
      data != nullptr && count == 1) {
    pid = static_cast<pid_t>(*reinterpret_cast<const unsigned long*>(data));
  }
  if (data != nullptr) XFree(data);
  return pid;
}

// Answers the refusal "Achtung" with Return; false when it did not come.
bool AnswerRefusal(Display* d, const e2e::XTest& xtest) {
  Window box = 0;
  WaitFor([&] { return (box = e2e::FindWindow(d, "Achtung")) != 0; }, 15000);
  if (box == 0) return false;
  e2e::Focus(d, xtest, box);
  e2e::TapAndSettle(d, xtest, XK_Return);
  return true;
}

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s <run.sh> <build folder> [leak suppressions]\n", argv[0]);
    return 2;
  }
  const std::string script = argv[1], build = argv[2];
  const char* suppressions = argc == 4 ? argv[3] : nullptr;
  const std::string program = build + "/src/shell/korvane";
  e2e::XTest xtest;
  Display* d = e2e::OpenTestDisplay(xtest);
  if (d == nullptr) return 2;

  e2e::ProgramHome place;
  std::vector<std::string> environment = place.Environment("modem", suppressions);
  environment.push_back("KORVANE_BUILD_DIR=" + build);
  e2e::StartedProgram first(program, environment);
  std::set<Window> known;
  const Window firstWindow = NewMainWindow(d, known, 15000);
  Check(firstWindow != 0, "a first copy runs on its program folder");
  if (firstWindow == 0) return g_checks.Finish();
  known.insert(firstWindow);
  const std::set<std::string> before = Names(place.Files());

  // run.sh on the same folder: the program refuses, the script fails, nothing is touched.
  {
    e2e::StartedProgram again("/bin/bash", {script}, environment);
    Check(AnswerRefusal(d, xtest), "run.sh on the same folder shows \"Korvane läuft bereits!\"");
    const bool ended = again.Exited(30000);
    Check(ended && again.Describe() == "exit code 1",
          "run.sh fails when the program refuses to start (" + again.Describe() + ")");
    Check(Names(place.Files()) == before, "the refused copy touches nothing in the folder");
  }

  // The demo home in use by a copy of its own: run.sh --demo is refused the same way and
  // leaves the home as it was.
  const std::string demoHome = build + "/demo-home/";
  fs::remove_all(demoHome);
  fs::create_directories(demoHome);
  korvane::testing::TempDirectory::WriteAll(demoHome + "MEIN.SCR", "mine");
  std::vector<std::string> onDemoHome = environment;
  onDemoHome.push_back("KORVANE_HOME=" + demoHome);  // the later entry wins
  {
    e2e::StartedProgram holder(program, onDemoHome);
    const Window holderWindow = NewMainWindow(d, known, 15000);
    Check(holderWindow != 0, "a copy on another folder (the demo home) starts beside the first");
    const std::set<std::string> demoBefore = Names(demoHome);
    e2e::StartedProgram demo("/bin/bash", {script, "--demo"}, environment);
    Check(AnswerRefusal(d, xtest), "run.sh --demo on the demo home in use is refused");
    const bool ended = demo.Exited(30000);
    Check(ended && demo.Describe() == "exit code 1",
          "run.sh --demo fails when the program refuses (" + demo.Describe() + ")");
    Check(Names(demoHome) == demoBefore, "the refused demo leaves its home untouched");
    if (holder.Pid() > 0) kill(holder.Pid(), SIGTERM);
    if (!holder.Exited(15000)) holder.Kill();
  }

  // The demo proper, in a home that holds a file of the user's: kept, with the demo's files
  // made beside it.
  for (const char* name : {"KORVANE.INI", "KORVANE.STM", "KORVANE.PRM"}) {
    fs::remove(demoHome + name);
  }
  {
    e2e::StartedProgram demo("/bin/bash", {script, "--demo"}, environment);
    const Window demoWindow = NewMainWindow(d, known, 30000);
    Check(demoWindow != 0, "run.sh --demo starts the demo");
    const std::set<std::string> names = Names(demoHome);
    Check(names.count("MEIN.SCR") && names.count("DEMO.SCR") && names.count("KORVANE.STM") &&
              names.count("KORVANE.INI") &&
              korvane::testing::TempDirectory::ReadAll(demoHome + "MEIN.SCR") == "mine",
          "the demo home keeps the user's file beside the demo's");
    const pid_t pid = demoWindow != 0 ? WindowPid(d, demoWindow) : 0;
    if (pid > 0) kill(pid, SIGTERM);
    const bool ended = demo.Exited(30000);
    Check(ended && demo.ExitedWithZero(),
          "the demo ends with the program's exit code 0 (" + demo.Describe() + ")");
    if (!ended) demo.Kill();
  }

  if (first.Pid() > 0) kill(first.Pid(), SIGTERM);
  const bool firstEnded = first.Exited(15000);
  Check(firstEnded && first.ExitedWithZero(), "the first copy ends in order");
  if (!firstEnded) first.Kill();
  XCloseDisplay(d);
  return g_checks.Finish();
}
