#include "shell/single_instance.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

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
    _exit(held ? 0 : 1);  // ends without releasing anything
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(SingleInstanceLock::Acquire(path).has_value());
}

TEST(SingleInstanceTest, LockPathFollowsTheRuntimeFolder) {
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string keep = saved ? saved : "";
  setenv("XDG_RUNTIME_DIR", "/run/user/4711", 1);
  EXPECT_EQ(SingleInstanceLockPath(), "/run/user/4711/korvane.lock");
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_NE(SingleInstanceLockPath().find("korvane-" + std::to_string(getuid()) + ".lock"),
            std::string::npos);
  if (saved) setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
}

}  // namespace
}  // namespace korvane
