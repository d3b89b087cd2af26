#include "platform/open_beneath.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "support/temp_directory.h"

namespace korvane {
namespace {

using testing::TempDirectory;

// A program folder with a real subfolder, a folder and a file that are links to elsewhere, and
// a folder below the real one that links out again.
class OpenBeneathTest : public ::testing::TestWithParam<BeneathResolution> {
 protected:
  OpenBeneathTest() {
    std::filesystem::create_directories(home_.File("logs/deep"));
    std::filesystem::create_directory_symlink(elsewhere_.Path(), home_.File("linked"));
    std::filesystem::create_directory_symlink(elsewhere_.Path(), home_.File("logs/out"));
    std::filesystem::create_symlink(elsewhere_.File("x.txt"), home_.File("file.txt"));
  }

  // Creates `name` beneath the program folder; the errno of a failure, 0 on success.
  int Create(const std::string& name) {
    errno = 0;
    const int fd = OpenBeneath(home_.Path(), name, O_WRONLY | O_CREAT | O_TRUNC, 0600, GetParam());
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
  }

  TempDirectory home_;
  TempDirectory elsewhere_;
};

TEST_P(OpenBeneathTest, CreatesInsideAndRefusesEveryWayOut) {
  struct Case {
    std::string name;
    int error;  // 0: created inside the program folder
  } const cases[] = {
      {"a.txt", 0},
      {"logs/b.txt", 0},
      {"logs//deep/./c.txt", 0},
      {"linked/x.txt", ELOOP},    // a linked folder
      {"logs/out/x.txt", ELOOP},  // a linked folder further down
      {"file.txt", ELOOP},        // a link as the file's own name
      {"logs/../a.txt", EXDEV},   // ".." is refused even where it stays inside
      {"../x.txt", EXDEV},
      {home_.File("abs.txt"), EXDEV},  // absolute
      {"", EXDEV},
      {"logs/", EISDIR},
      {"logs/.", EISDIR},
      {"missing/x.txt", ENOENT},
      {"a.txt/y.txt", ENOTDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Create(c.name), c.error);
  }
  EXPECT_TRUE(home_.Exists("a.txt"));
  EXPECT_TRUE(std::filesystem::exists(home_.File("logs/b.txt")));
  EXPECT_TRUE(std::filesystem::exists(home_.File("logs/deep/c.txt")));
  EXPECT_TRUE(elsewhere_.Names().empty()) << "nothing was made outside the program folder";
  EXPECT_FALSE(home_.Exists("abs.txt"));
}

TEST_P(OpenBeneathTest, TheFolderFoundHoldsTheLastName) {
  std::string leaf;
  const int folder = OpenFolderBeneath(home_.Path(), "logs/deep/d.txt", leaf, GetParam());
  ASSERT_GE(folder, 0);
  EXPECT_EQ(leaf, "d.txt");
  const int fd = ::openat(folder, leaf.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  EXPECT_GE(fd, 0);
  if (fd >= 0) ::close(fd);
  ::close(folder);
  EXPECT_TRUE(std::filesystem::exists(home_.File("logs/deep/d.txt")));
}

TEST_P(OpenBeneathTest, TheProgramFolderItselfMayBeALink) {
  TempDirectory links;
  std::filesystem::create_directory_symlink(home_.Path(), links.File("home"));
  const int fd =
      OpenBeneath(links.File("home/"), "logs/e.txt", O_WRONLY | O_CREAT, 0600, GetParam());
  EXPECT_GE(fd, 0);
  if (fd >= 0) ::close(fd);
  EXPECT_TRUE(std::filesystem::exists(home_.File("logs/e.txt")));
}

INSTANTIATE_TEST_SUITE_P(Resolutions, OpenBeneathTest,
                         ::testing::Values(BeneathResolution::Kernel, BeneathResolution::Walk),
                         [](const auto& info) {
                           return info.param == BeneathResolution::Kernel ? "Kernel" : "Walk";
                         });

}  // namespace
}  // namespace korvane
