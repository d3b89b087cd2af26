// The program's terminal window with a shell on the far end of its line whose working folder
// the test can read: lines typed into the window, and what the shell's commands write into
// files there. Failures to type are reported to the test's checklist.
#pragma once

#include <cstddef>
#include <string>

#include "support/e2e/checklist.h"
#include "support/e2e/x_desktop.h"

namespace korvane::testing::e2e {

struct RemoteShell {
  Display* display;
  const XTest& xtest;
  Window window;
  std::string remote;  // the shell's working folder, ending in '/'
  Checklist& checks;

  // Types a line: the text and the Enter key.
  void TypeLine(const std::string& text) const;

  // What the remote file `name` holds once it has `lines` whole lines, waited for up to `ms`;
  // "" when it did not come to that.
  std::string Lines(const std::string& name, size_t lines, int ms) const;

  // Whether the shell answers: "touch <name>" typed (again every few seconds, since keys typed
  // while a transfer still has the line go nowhere) until the file exists, for up to `ms`.
  bool ShellAnswers(const std::string& name, int ms) const;
};

// Whether a file (of any kind) is at `path`.
bool FileExists(const std::string& path);

}  // namespace korvane::testing::e2e
