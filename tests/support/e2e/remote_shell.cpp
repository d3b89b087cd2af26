/*
 * Types lines into the terminal window and watches the remote folder for their effect. The screen
 * is not read: an answer counts once it is in a file, which is looked at again and again until it
 * is there or the time is up.
 */
#include "support/e2e/remote_shell.h"

#include <sys/stat.h>

#include <algorithm>

#include "support/temp_directory.h"

#include <X11/keysym.h>

namespace korvane::testing::e2e {
namespace {

// How often "touch" is typed again while the shell does not answer, and how often the file is
// looked for meanwhile.
constexpr int kRetypeMs = 3000;
constexpr int kLookMs = 50;

size_t LineCount(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

bool FileExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

void RemoteShell::TypeLine(const std::string& text) const {
  Focus(display, xtest, window);
  if (!TypeText(display, xtest, text))
    checks.Check(false, "the keys for \"" + text + "\" are known");
  TapAndSettle(display, xtest, XK_Return);
}

std::string RemoteShell::Lines(const std::string& name, size_t lines, int ms) const {
  std::string text;
  WaitFor(
      [&] {
        // The whole file is read afresh at each look, since the remote command may still be
        // writing it.
        text = TempDirectory::ReadAll(remote + name);
        return LineCount(text) >= lines;
      },
      ms, kLookMs);
  // Line ends are what counts: "a\nb" is one whole line, so a wait for two goes on until the
  // second newline arrives.
  return LineCount(text) >= lines ? text : std::string();
}

bool RemoteShell::ShellAnswers(const std::string& name, int ms) const {
  return WaitFor(
      [&] {
        // Repeating touch does no harm, as on an existing file it just renews the times.
        TypeLine("touch " + name);
        return WaitFor([&] { return FileExists(remote + name); }, kRetypeMs, kLookMs);
      },
      ms, 1);
}

}  // namespace korvane::testing::e2e
