/*
 * Exercises the capture file on the real file system, mostly in temporary directories. A capture
 * is opened, written and closed, and the bytes are then read back from disk, so the checks see
 * what was stored and not just what the object reports. Several tests rest on one rule: closing
 * deletes a capture that received no bytes, but only if the file at that place is still the one it
 * opened.
 */
#include "session/capture_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_directory.h"

namespace korvane {
namespace {

using testing::TempDirectory;

TEST(CaptureFile, TruncatesAndKeepsWrittenBytes) {
  TempDirectory dir;
  const std::string path = dir.File("cap.txt");
  ASSERT_TRUE(TempDirectory::WriteAll(path, "old content"));

  CaptureFile capture;
  ASSERT_TRUE(capture.Open(path));
  EXPECT_TRUE(capture.IsOpen());
  // The length 5 is given because the text holds a zero byte; built from the literal alone, the
  // string would end after "a".
  EXPECT_TRUE(capture.Write(std::string("a\0\xE4\r\n", 5)));
  EXPECT_TRUE(capture.Close());
  EXPECT_FALSE(capture.IsOpen());
  EXPECT_EQ(TempDirectory::ReadAll(path), std::string("a\0\xE4\r\n", 5));
}

TEST(CaptureFile, EmptyFileIsDeletedOnClose) {
  TempDirectory dir;
  const std::string path = dir.File("cap.txt");
  {
    CaptureFile capture;
    ASSERT_TRUE(capture.Open(path));
    EXPECT_TRUE(std::filesystem::exists(path));
  }  // the destructor closes
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(CaptureFile, ReopeningClosesTheFirstFile) {
  TempDirectory dir;
  CaptureFile capture;
  ASSERT_TRUE(capture.Open(dir.File("one.txt")));
  capture.Write("1");
  // There is no Close before this: Open itself must finish the first file, or "2" could land in
  // it.
  ASSERT_TRUE(capture.Open(dir.File("two.txt")));
  capture.Write("2");
  capture.Close();
  EXPECT_EQ(TempDirectory::ReadAll(dir.File("one.txt")), "1");
  EXPECT_EQ(TempDirectory::ReadAll(dir.File("two.txt")), "2");
}

TEST(CaptureFile, AWriteThatMeetsAFullDiskFails) {
  CaptureFile capture;
  // On Linux /dev/full opens normally and fails writes with a "no space" error. The failure must
  // show in Write already, so nothing may be held back until Close.
  ASSERT_TRUE(capture.Open("/dev/full"));
  EXPECT_FALSE(capture.Write("line\r\n"));
  EXPECT_TRUE(capture.Close());
}

TEST(CaptureFile, ALinkIsFollowedOnlyForTheUsersOwnChoice) {
  TempDirectory dir;
  TempDirectory elsewhere;
  ASSERT_TRUE(TempDirectory::WriteAll(dir.File("target"), "keep"));
  std::filesystem::create_symlink(dir.File("target"), dir.File("link.log"));
  std::filesystem::create_directory_symlink(elsewhere.Path(), dir.File("logs"));
  CaptureFile capture;
  // Here the last part of the path is a link, in the next call a folder on the way. Both are
  // refused before anything is truncated, so the target keeps its text.
  EXPECT_FALSE(capture.OpenBeneath(dir.Path(), "link.log"));
  EXPECT_FALSE(capture.OpenBeneath(dir.Path(), "logs/x.txt"));
  EXPECT_FALSE(capture.IsOpen());
  EXPECT_EQ(TempDirectory::ReadAll(dir.File("target")), "keep");
  EXPECT_TRUE(elsewhere.Names().empty());

  EXPECT_TRUE(capture.Open(dir.File("link.log")));  // the user's own choice follows it
  capture.Write("new");
  capture.Close();
  EXPECT_EQ(TempDirectory::ReadAll(dir.File("target")), "new");
}

TEST(CaptureFile, AnEmptyFileGoesOnlyWhereItWasMade) {
  TempDirectory dir;
  TempDirectory elsewhere;
  std::filesystem::create_directory(dir.File("logs"));
  CaptureFile capture;
  ASSERT_TRUE(capture.OpenBeneath(dir.Path(), "logs/x.txt"));
  EXPECT_EQ(capture.Path(), dir.File("logs/x.txt"));
  // Meanwhile the folder is swapped for a link to one with a file of that name.
  ASSERT_TRUE(TempDirectory::WriteAll(elsewhere.File("x.txt"), ""));
  // Renaming the folder does not disturb the open file, which now lies at old/x.txt, while
  // logs/x.txt leads to the other one. Deleting by the remembered path would remove the wrong
  // file.
  std::filesystem::rename(dir.File("logs"), dir.File("old"));
  std::filesystem::create_directory_symlink(elsewhere.Path(), dir.File("logs"));
  EXPECT_TRUE(capture.Close());
  EXPECT_TRUE(elsewhere.Exists("x.txt")) << "the other file stays";
  EXPECT_FALSE(std::filesystem::exists(dir.File("old/x.txt"))) << "the empty capture went";

  // A file of the user's choice that was replaced by another one is not deleted either.
  ASSERT_TRUE(capture.Open(dir.File("mine.log")));
  // The new file has the same path and is empty too, so neither name nor size can tell it from the
  // capture.
  std::filesystem::remove(dir.File("mine.log"));
  ASSERT_TRUE(TempDirectory::WriteAll(dir.File("mine.log"), ""));
  EXPECT_TRUE(capture.Close());
  EXPECT_TRUE(dir.Exists("mine.log"));
}

TEST(CaptureFile, FailedOpenLeavesItClosed) {
  TempDirectory dir;
  CaptureFile capture;
  EXPECT_FALSE(capture.Open(dir.File("missing/cap.txt")));
  EXPECT_FALSE(capture.IsOpen());
  EXPECT_FALSE(capture.Write("x"));
  EXPECT_TRUE(capture.Close());
}

}  // namespace
}  // namespace korvane
