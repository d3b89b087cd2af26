/*
 * Saves files through AtomicFile in a fresh TempDirectory per test and checks that the old content
 * stays until Commit and that no temporary file remains afterwards. The directory listing is
 * compared along with the content, so a forgotten temporary shows up as an extra name. The later
 * tests cover the names such temporaries carry and the removal of those left by dead processes.
 * For that, SavingChild forks a process that stops in the middle of a save and can be killed at a
 * chosen moment.
 */
#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string_view>

#include "support/temp_directory.h"

namespace korvane {
namespace {

using testing::TempDirectory;

// Keeps the permission bits and drops the file type, so the result compares directly with an octal
// mode. The path must exist, as the result of stat is not looked at.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

TEST(AtomicFileTest, ReplacesTheLinksTargetKeepingLinkAndPermissions) {
  TempDirectory dir;
  ASSERT_TRUE(TempDirectory::WriteAll(dir.File("real.ini"), "old"));
  // An unusual mode: a file newly created under a common umask would not get 0604, so finding it
  // after Commit shows it was carried over from the old file.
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
  // The umask belongs to the whole process, so it is set to a known value for the save and put
  // back afterwards. 0666 without 022 gives the 0644 expected below.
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
    // Goes out of scope without Commit or Discard, so the destructor has to remove the temporary;
    // the listing below would show it.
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

  // Replacing a file needs write permission on its directory, not on the file, so the EACCES has
  // to come from a look at the file's own mode.
  if (geteuid() != 0) {  // root may write anything
    ASSERT_TRUE(TempDirectory::WriteAll(dir.File("locked"), "old"));
    ASSERT_EQ(chmod(dir.File("locked").c_str(), 0444), 0);
    AtomicFile locked(dir.File("locked"));
    EXPECT_EQ(locked.Error(), EACCES);
    EXPECT_FALSE(locked.Commit());
    EXPECT_EQ(TempDirectory::ReadAll(dir.File("locked")), "old");
  }
}

// The names have the form .target.pid.attempt.tmp and the target may hold dots itself:
// .LOGIN.SCR.7.99.tmp gives LOGIN.SCR and process 7. The attempt goes up to 99, and the process
// number must be positive, without sign or leading zero, and fit its type.
TEST(TemporaryNameTest, OnlyASavesOwnNamesAreTakenApart) {
  struct Case {
    std::string name;
    std::optional<std::string> target;  // nothing: not a temporary name
    pid_t pid = 0;
  } const cases[] = {
      {".KORVANE.STM.4242.0.tmp", "KORVANE.STM", 4242},
      {".LOGIN.SCR.7.99.tmp", "LOGIN.SCR", 7},
      {"..hidden.12.3.tmp", ".hidden", 12},
      {".KORVANE.STM.4242.100.tmp", std::nullopt},  // more attempts than a save makes
      {".KORVANE.STM.0.1.tmp", std::nullopt},
      {".KORVANE.STM.04.1.tmp", std::nullopt},
      {".KORVANE.STM.-4.1.tmp", std::nullopt},
      {".KORVANE.STM.99999999999.1.tmp", std::nullopt},
      {".KORVANE.STM.4242.tmp", std::nullopt},
      {"KORVANE.STM.4242.0.tmp", std::nullopt},
      {"..4242.0.tmp", std::nullopt},
      {".KORVANE.STM.4242.0.tmp~", std::nullopt},
      {".tmp", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<TemporaryName> parsed = ParseTemporaryName(c.name);
    ASSERT_EQ(parsed.has_value(), c.target.has_value());
    if (!parsed) continue;
    EXPECT_EQ(parsed->target, *c.target);
    EXPECT_EQ(parsed->pid, c.pid);
  }
}

// A child process that starts saving `target` and then waits until it is killed, before it
// commits: the temporary file of its save stays behind.
class SavingChild {
 public:
  // Returns once the child has its temporary file in place, which the child reports with one byte
  // through the pipe. If pipe or fork fails, pid_ is left at -1.
  explicit SavingChild(const std::string& target) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      AtomicFile save(target);
      save.Write("half");
      const char byte = 1;
      [[maybe_unused]] ssize_t n = ::write(ready[1], &byte, 1);
      // The child must not leave the constructor: it would run the rest of the test a second time,
      // and its destructor would tidy the temporary away.
      for (;;) ::pause();  // never commits, never discards
    }
    char byte;
    ::close(ready[1]);
    // With the parent's write end closed, a child that died early gives end of file here instead
    // of a wait without end.
    [[maybe_unused]] ssize_t n = ::read(ready[0], &byte, 1);
    ::close(ready[0]);
  }
  ~SavingChild() { Kill(); }

  pid_t Pid() const { return pid_; }
  // SIGKILL lets no destructor run, so the temporary stays. Waiting for the child removes its
  // process entry, so its number no longer counts as running. The check for pid_ also keeps kill
  // from getting 0 or -1, which address whole groups of processes.
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

// Gets the target's name, not the temporary's, which ends in .tmp.
bool IsIni(std::string_view target) {
  return target.ends_with(".INI");
}

TEST(RemoveLeftTemporariesTest, TakesOnlyWhatKilledSavesOfOursLeft) {
  TempDirectory dir;
  SavingChild running(dir.File("A.INI"));
  SavingChild killed(dir.File("B.INI"));
  SavingChild foreign(dir.File("notes.txt"));
  ASSERT_GT(running.Pid(), 0);
  killed.Kill();
  foreign.Kill();
  const std::string own = std::to_string(::getpid());
  // Carries this process's number but belongs to no save it has open, as when an earlier process
  // had the same number.
  ASSERT_TRUE(TempDirectory::WriteAll(dir.File(".C.INI." + own + ".0.tmp"), "earlier run"));
  AtomicFile saving(dir.File("D.INI"));  // this process's own save under way
  ASSERT_TRUE(saving.Ok());
  // The directory and the link below have fitting names but are not regular files, so both must
  // stay.
  std::filesystem::create_directory(dir.File(".E.INI." + own + ".1.tmp"));
  std::filesystem::create_symlink(dir.File("A.INI"), dir.File(".F.INI." + own + ".2.tmp"));
  const std::vector<std::string> before = dir.Names();
  ASSERT_EQ(before.size(), 7u);

  EXPECT_EQ(RemoveLeftTemporaries(dir.Path(), IsIni), 2);  // B's and C's
  std::vector<std::string> kept;
  for (const std::string& name : before) {
    // None of the saves has been committed, so the folder holds temporary names alone and each
    // must parse.
    const std::optional<TemporaryName> parsed = ParseTemporaryName(name);
    ASSERT_TRUE(parsed) << name;
    if (parsed->target != "B.INI" && parsed->target != "C.INI") kept.push_back(name);
  }
  EXPECT_EQ(dir.Names(), kept);

  // Once the running save's process has gone, its file goes too.
  running.Kill();
  EXPECT_EQ(RemoveLeftTemporaries(dir.Path(), IsIni), 1);
  // Works only if the cleaning left the temporary of this open save in place. Nothing was written,
  // so the file ends up empty.
  EXPECT_TRUE(saving.Commit());
  EXPECT_EQ(TempDirectory::ReadAll(dir.File("D.INI")), "");
}

}  // namespace
}  // namespace korvane
