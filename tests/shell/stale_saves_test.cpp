/*
 * Tests which file names count as the program's own, and that temporary files left by an ended
 * process are removed for those names alone.
 */
#include "shell/stale_saves.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "support/temp_directory.h"

namespace korvane {
namespace {

using testing::TempDirectory;

TEST(StaleSavesTest, TheProgramsOwnFilesAreKnownWithoutRegardToCase) {
  for (const char* name : {"KORVANE.STM", "korvane.prm", "Korvane.Ini", "LOGIN.SCR", "demo.scr"})
    EXPECT_TRUE(IsProgramFile(name)) << name;
  // A bare ".SCR" has no name before its extension, and "KORVANE.STM~" shows that a matching
  // beginning is not enough.
  for (const char* name : {".SCR", "KORVANE.STM~", "notes.txt", "KORVANE.LOG", "SCR"})
    EXPECT_FALSE(IsProgramFile(name)) << name;
}

TEST(StaleSavesTest, BothFoldersAreCleanedOfWhatADeadProcessLeft) {
  TempDirectory home;
  TempDirectory config;
  // Forking and reaping a child yields the pid of a process that is gone; unreaped, it would still
  // exist as a zombie.
  const pid_t dead = ::fork();
  if (dead == 0) _exit(0);
  ::waitpid(dead, nullptr, 0);
  const std::string pid = std::to_string(dead);
  for (const std::string& name : {".KORVANE.STM." + pid + ".0.tmp", ".LOGIN.SCR." + pid + ".1.tmp",
                                  ".notes.txt." + pid + ".0.tmp"}) {
    ASSERT_TRUE(TempDirectory::WriteAll(home.File(name), "half"));
  }
  ASSERT_TRUE(TempDirectory::WriteAll(config.File(".KORVANE.INI." + pid + ".0.tmp"), "half"));

  // Two files from `home` and one from `config` make 3.
  EXPECT_EQ(RemoveStaleSaves({home.Path(), config.File("KORVANE.INI")}), 3);
  EXPECT_EQ(home.Names(), std::vector<std::string>{".notes.txt." + pid + ".0.tmp"});
  EXPECT_TRUE(config.Names().empty());
}

}  // namespace
}  // namespace korvane
