// Prepares the home folder of the demonstration (./scripts/run.sh --demo), keeping what is in
// it already: see demo/demo_home.h.
//
// Usage: korvane_demo_home <home folder> <port of the demo system>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "demo/demo_home.h"
#include "session/user_questions.h"

namespace {

// Tells what the directory's save would have asked the user.
class PrintedQuestions final : public korvane::UserQuestions {
 public:
  int16_t MessageBox(const std::string& text, const std::string& caption, uint16_t, bool) override {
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
  PrintedQuestions questions;
  if (!korvane::demo::PrepareDemoHome(home, port, questions)) {
    std::fprintf(stderr, "the demo home %s could not be written whole\n", home.c_str());
    return 1;
  }
  return 0;
}
