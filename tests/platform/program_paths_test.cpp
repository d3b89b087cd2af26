#include "platform/program_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_directory.h"

namespace korvane {
namespace {

using testing::TempDirectory;

// Sets an environment variable (or removes it for nothing) until the end of the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(ProgramPathsTest, TheProgramDirectoryIsTheHomeOrTheDataFolderNeverTheProgramsOwn) {
  TempDirectory dir;
  const struct {
    const char* what;
    std::optional<std::string> korvaneHome, xdgDataHome;
    std::string expected;
  } cases[] = {
      {"KORVANE_HOME", dir.File("home"), dir.File("data"), dir.File("home/")},
      {"XDG_DATA_HOME", std::nullopt, dir.File("data"), dir.File("data/korvane/")},
      {"the default data folder", std::nullopt, std::nullopt,
       dir.File("user/.local/share/korvane/")},
  };
  // The test program's own folder is writable, and must still not be taken.
  ScopedEnv home("HOME", dir.File("user"));
  for (const auto& c : cases) {
    ScopedEnv korvane("KORVANE_HOME", c.korvaneHome);
    ScopedEnv data("XDG_DATA_HOME", c.xdgDataHome);
    EXPECT_EQ(ResolveProgramDirectory(), c.expected) << c.what;
    if (!c.korvaneHome) {
      EXPECT_TRUE(std::filesystem::is_directory(c.expected)) << c.what;
    }
  }
}

}  // namespace
}  // namespace korvane
