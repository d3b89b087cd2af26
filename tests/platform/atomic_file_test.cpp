#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/temp_directory.h"

namespace korvane {
namespace {

using testing::TempDirectory;

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

TEST(AtomicFileTest, ReplacesTheLinksTargetKeepingLinkAndPermissions) {
  TempDirectory dir;
  ASSERT_TRUE(TempDirectory::WriteAll(dir.File("real.ini"), "old"));
  ASSERT_EQ(chmod(dir.File("real.ini").c_str(), 0604), 0);
  std::filesystem::create_symlink(dir.File("real.ini"), dir.File("link.ini"));
  {
    AtomicFile save(dir.File("link.ini"));
    EXPECT_EQ(save.Target(), std::filesystem::canonical(dir.File("real.ini")).string());
    EXPECT_TRUE(save.Write("new"));
    EXPECT_TRUE(TempDirectory::ReadAll(dir.File("real.ini")) == "old") << "replaced before Commit";
    EXPECT_TRUE(save.Commit());
  }
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.ini")));
  EXPECT_EQ(TempDirectory::ReadAll(dir.File("real.ini")), "new");
  EXPECT_EQ(ModeOf(dir.File("real.ini")), 0604u);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"link.ini", "real.ini"}));
}

TEST(AtomicFileTest, ANewFileGetsTheUsualPermissions) {
  TempDirectory dir;
  const mode_t mask = umask(022);
  {
    AtomicFile save(dir.File("new.stm"));
    save.Write("x");
    EXPECT_TRUE(save.Commit());
  }
  umask(mask);
  EXPECT_EQ(ModeOf(dir.File("new.stm")), 0644u);
}

TEST(AtomicFileTest, ADiscardedOrUncommittedSaveLeavesTheOldFileAlone) {
  TempDirectory dir;
  ASSERT_TRUE(TempDirectory::WriteAll(dir.File("a.scr"), "old"));
  {
    AtomicFile save(dir.File("a.scr"));
    save.Write("half");
    save.Discard();
    EXPECT_FALSE(save.Commit());
  }
  {
    AtomicFile abandoned(dir.File("a.scr"));
    abandoned.Write("half");
  }
  EXPECT_EQ(TempDirectory::ReadAll(dir.File("a.scr")), "old");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.scr"});
}

TEST(AtomicFileTest, RefusesWhatItCannotReplace) {
  TempDirectory dir;
  AtomicFile noFolder(dir.File("missing/a.prm"));
  EXPECT_FALSE(noFolder.Ok());
  EXPECT_EQ(noFolder.Error(), ENOENT);
  EXPECT_FALSE(noFolder.Write("x"));

  std::filesystem::create_directory(dir.File("folder"));
  AtomicFile ontoFolder(dir.File("folder"));
  EXPECT_EQ(ontoFolder.Error(), EISDIR);

  if (geteuid() != 0) {  // root may write anything
    ASSERT_TRUE(TempDirectory::WriteAll(dir.File("locked"), "old"));
    ASSERT_EQ(chmod(dir.File("locked").c_str(), 0444), 0);
    AtomicFile locked(dir.File("locked"));
    EXPECT_EQ(locked.Error(), EACCES);
    EXPECT_FALSE(locked.Commit());
    EXPECT_EQ(TempDirectory::ReadAll(dir.File("locked")), "old");
  }
}

}  // namespace
}  // namespace korvane
