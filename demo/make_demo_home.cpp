// Prepares the home folder of the demonstration (./scripts/run.sh --demo): COM1 is the
// built-in modem, the number of the demo system is in the number book, the phone directory
// holds the entry "Demo" with that number and its login script, and the script itself. All
// written with the program's own file code, so the program reads them as its own.
//
// Usage: korvane_demo_home <home folder> <port of the demo system>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "demo/demo_login.h"
#include "directory/directory_collection.h"
#include "directory/directory_entry.h"
#include "directory/directory_file.h"
#include "platform/profile.h"
#include "script/script.h"
#include "script/script_file.h"
#include "session/user_questions.h"

namespace {

// Tells what the directory's save would have asked the user.
class PrintedQuestions final : public korvane::UserQuestions {
 public:
  int16_t MessageBox(const std::string& text, const std::string& caption, uint16_t,
                     bool) override {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return korvane::IDOK;
  }
  std::optional<std::string> ChooseFile(const std::string&) override { return std::nullopt; }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <home folder> <port of the demo system>\n", argv[0]);
    return 2;
  }
  std::string home = argv[1];
  if (home.empty() || home.back() != '/') home += '/';
  const int port = std::atoi(argv[2]);
  if (port <= 0 || port > 65535) {
    std::fprintf(stderr, "%s: not a port\n", argv[2]);
    return 2;
  }
  using namespace korvane::demo;
  const std::string ini = home + "KORVANE.INI";
  bool ok = korvane::WriteProfileString("Schnittstellen", "COM1", "modem", ini) &&
            korvane::WriteProfileString("Rufnummern", kDemoNumberKey,
                                        "127.0.0.1:" + std::to_string(port), ini);

  auto script = MakeDemoLoginScript();
  ok = korvane::SaveScript(*script, home + std::string(kDemoScriptName) + ".SCR") && ok;

  korvane::DirectoryCollection directory;
  directory.Append(korvane::DirectoryEntry::Create(kDemoEntryName, kDemoNumber, kDemoScriptName));
  PrintedQuestions questions;
  ok = korvane::SaveDirectory(directory, questions, korvane::DirectoryFilePath(home)) && ok;
  if (!ok) {
    std::fprintf(stderr, "the demo home %s could not be written whole\n", home.c_str());
    return 1;
  }
  return 0;
}
