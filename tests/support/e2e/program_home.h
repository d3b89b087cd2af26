// A fresh place for one run of the real program, removed with everything in it afterwards:
// the program's files folder (KORVANE_HOME), a runtime folder of its own, room beside them for
// what the test itself keeps, and the environment that points the program at them and at its
// COM1 device.
#pragma once

#include <string>
#include <vector>

#include "support/temp_directory.h"

namespace korvane::testing::e2e {

class ProgramHome {
 public:
  ProgramHome();

  // The program's files folder, ending with a slash.
  const std::string& Files() const { return files_; }
  // The temporary folder that holds it, ending with a slash.
  const std::string& Folder() const { return folder_.Path(); }
  // A path in that folder, outside the program's files.
  std::string Beside(const std::string& name) const { return folder_.File(name); }

  // KORVANE_HOME, KORVANE_COM1 (`com1`; none when empty, so the program takes the port from
  // its KORVANE.INI), XDG_RUNTIME_DIR and the X platform, and with
  // `suppressions` (not null) the leak suppressions of a sanitizer build.
  std::vector<std::string> Environment(const std::string& com1, const char* suppressions) const;

 private:
  TempDirectory folder_;
  std::string files_;
  std::string runtime_;
};

}  // namespace korvane::testing::e2e
