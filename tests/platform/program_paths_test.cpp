#include "platform/program_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_directory.h"

namespace korvane {
namespace {

using testing::TempDirectory;

// The program directory and the profile: both in KORVANE_HOME when it is set, else each in its
// XDG folder or the default beneath HOME. Never the program's own folder, although the test
// program's is writable.
TEST(ProgramPathsTest, TheFoldersAreTheHomeOrTheXdgFoldersNeverTheProgramsOwn) {
  TempDirectory dir;
  const std::string user = dir.File("user");
  const struct {
    const char* what;
    FolderEnvironment environment;
    std::string programDirectory, profile;
  } cases[] = {
      {"KORVANE_HOME",
       {dir.File("home"), dir.File("data"), dir.File("config"), user},
       dir.File("home/"),
       dir.File("home/KORVANE.INI")},
      {"the XDG folders",
       {"", dir.File("data"), dir.File("config/"), user},
       dir.File("data/korvane/"),
       dir.File("config/korvane/KORVANE.INI")},
      {"the default folders",
       {"", "", "", user},
       dir.File("user/.local/share/korvane/"),
       dir.File("user/.config/korvane/KORVANE.INI")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResolveProgramDirectory(c.environment), c.programDirectory) << c.what;
    if (c.environment.korvaneHome.empty()) {  // a data folder is made; the home is the user's
      EXPECT_TRUE(std::filesystem::is_directory(c.programDirectory)) << c.what;
    }
    EXPECT_EQ(ProfilePath(c.environment), c.profile) << c.what;
  }
}

}  // namespace
}  // namespace korvane
