/*
 * Makes the two folders of a program run inside a temporary folder and builds the environment
 * entries that lead the program to them.
 */
#include "support/e2e/program_home.h"

#include <sys/stat.h>

namespace korvane::testing::e2e {

// folder_ is declared before the two paths and so exists when they are built from it.
// XDG_RUNTIME_DIR is expected to be open to its owner alone, hence 0700.
ProgramHome::ProgramHome() : files_(folder_.File("files/")), runtime_(folder_.File("run")) {
  mkdir(files_.c_str(), 0700);
  mkdir(runtime_.c_str(), 0700);
}

std::vector<std::string> ProgramHome::Environment(const std::string& com1,
                                                  const char* suppressions) const {
  std::vector<std::string> environment = {"KORVANE_HOME=" + files_, "XDG_RUNTIME_DIR=" + runtime_,
                                          "QT_QPA_PLATFORM=xcb"};
  if (!com1.empty()) environment.push_back("KORVANE_COM1=" + com1);
  if (suppressions != nullptr)
    environment.push_back(std::string("LSAN_OPTIONS=suppressions=") + suppressions);
  return environment;
}

}  // namespace korvane::testing::e2e
