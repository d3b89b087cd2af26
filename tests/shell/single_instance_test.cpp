/*
 * Tests the lock that lets one holder at a time use a program folder. Acquire returns an optional:
 * its value holds the lock for as long as it lives, and it comes back empty while another holder
 * has the same path.
 */
#include "shell/single_instance.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_directory.h"

namespace korvane {
namespace {

using testing::TempDirectory;

TEST(SingleInstanceTest, SecondHolderIsRefusedUntilTheFirstGoes) {
  TempDirectory dir;
  const std::string path = dir.File("korvane.lock");
  auto first = SingleInstanceLock::Acquire(path);
  ASSERT_TRUE(first.has_value());
  EXPECT_FALSE(SingleInstanceLock::Acquire(path).has_value());
  // Destroying the value gives the lock up, so the same path can be taken again.
  first.reset();
  EXPECT_TRUE(SingleInstanceLock::Acquire(path).has_value());
}

TEST(SingleInstanceTest, ALockOfAProcessThatDiedIsFree) {
  TempDirectory dir;
  const std::string path = dir.File("korvane.lock");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto held = SingleInstanceLock::Acquire(path);
    // The exit code tells the parent whether the child really held the lock.
    _exit(held ? 0 : 1);  // ends without releasing anything
  }
  int status = 0;
  // Until the child has ended, it could still hold the lock.
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(SingleInstanceLock::Acquire(path).has_value());
}

// One lock per program folder: two folders lock independently.
TEST(SingleInstanceTest, EachProgramFolderHasItsOwnLock) {
  TempDirectory one;
  TempDirectory two;
  EXPECT_EQ(SingleInstanceLockPath(one.Path()), one.Path() + ".korvane.lock");
  auto first = SingleInstanceLock::Acquire(SingleInstanceLockPath(one.Path()));
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(SingleInstanceLock::Acquire(SingleInstanceLockPath(two.Path())).has_value());
  // `first` still holds its lock here, unaffected by the other folder's.
  EXPECT_FALSE(SingleInstanceLock::Acquire(SingleInstanceLockPath(one.Path())).has_value());
}

}  // namespace
}  // namespace korvane
