/*
 * Pins down the rules behind choosing a file: how a name matches a pattern, how a folder path is
 * tidied, what a folder listing contains and what typed text turns into. The first two are checked
 * on plain strings, the other two against a real temporary folder that the fixture fills for each
 * test. Typed text ends as a file, as a folder to list next, or as neither, and the tests check
 * which of these is set.
 */
#include "shell/file_choice.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_directory.h"

namespace korvane {
namespace {

using testing::TempDirectory;

// The pattern has to cover the whole name, so "*.LOG" refuses "x.log.bak". "*.*" must accept
// README although it has no dot, which a plain glob would refuse. A star may also stand for
// nothing, as all three do in "a*b*c*" against "abc".
TEST(FileChoiceTest, PatternsMatchWithoutRegardToCase) {
  const struct {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"session.log", "*.LOG", true},
      {"SESSION.LOG", "*.log", true},
      {"session.txt", "*.LOG", false},
      {"README", "*.*", true},
      {"a.scr", "?.SCR", true},
      {"ab.scr", "?.SCR", false},
      {"x.log.bak", "*.LOG", false},
      {"login.scr", "LOG*.S?R", true},
      {"", "*", true},
      {"abc", "a*b*c*", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesFilePattern(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
  }
}

// The result ends in a slash even when the input does not, so a file name can be appended
// directly. In the first case ".." takes "b" away and "." vanishes, leaving "/a/c/"; at the root
// ".." has nowhere to go and stays there.
TEST(FileChoiceTest, NormalFolders) {
  EXPECT_EQ(NormalFolder("/a/b/../c/./"), "/a/c/");
  EXPECT_EQ(NormalFolder("//a//b"), "/a/b/");
  EXPECT_EQ(NormalFolder("/.."), "/");
}

class FileChoiceFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TempDirectory::WriteAll(dir.File("one.log"), "x");
    TempDirectory::WriteAll(dir.File("TWO.LOG"), "x");
    TempDirectory::WriteAll(dir.File("three.txt"), "x");
    // Its text fits "*.LOG", yet the listing expected below leaves it out because of the leading
    // dot.
    TempDirectory::WriteAll(dir.File(".hidden.log"), "x");
    mkdir(dir.File("sub").c_str(), 0700);
  }
  TempDirectory dir;
};

TEST_F(FileChoiceFolderTest, ListingShowsMatchingFilesAndFolders) {
  const auto listing = ListFolder(dir.Path(), "*.LOG");
  ASSERT_TRUE(listing.has_value());
  // Capitals sort before small letters here, so "TWO.LOG" precedes "one.log"; an order that
  // ignored case would turn them round.
  EXPECT_EQ(listing->files, (std::vector<std::string>{"TWO.LOG", "one.log"}));
  EXPECT_EQ(listing->folders, (std::vector<std::string>{"..", "sub"}));
  EXPECT_FALSE(ListFolder(dir.File("missing/"), "*.*").has_value());
}

TEST_F(FileChoiceFolderTest, TypedNames) {
  const std::string& d = dir.Path();
  // A name without an extension gets the one of the initial mask.
  auto c = InterpretTypedName("session", d, "*.LOG", "*.LOG");
  // The added extension is in small letters although the mask has capitals: "*.LOG" gives ".log".
  EXPECT_EQ(c.file, d + "session.log");
  EXPECT_FALSE(c.folder);
  // A name with an extension, and "*.*", keep the name as it is.
  EXPECT_EQ(InterpretTypedName("Session.Txt", d, "*.LOG", "*.LOG").file, d + "Session.Txt");
  EXPECT_EQ(InterpretTypedName("notes", d, "*.*", "*.*").file, d + "notes");
  // Folders and patterns change the listing.
  c = InterpretTypedName("sub", d, "*.LOG", "*.LOG");
  EXPECT_EQ(c.folder, d + "sub/");
  EXPECT_EQ(c.pattern, "*.LOG");
  EXPECT_FALSE(c.file);
  c = InterpretTypedName("sub/*.TXT", d, "*.LOG", "*.LOG");
  EXPECT_EQ(c.folder, d + "sub/");
  EXPECT_EQ(c.pattern, "*.TXT");
  EXPECT_EQ(InterpretTypedName("..", d + "sub/", "*.LOG", "*.LOG").folder, d);
  EXPECT_EQ(InterpretTypedName("/tmp/", d, "*.LOG", "*.LOG").folder, "/tmp/");
  // An absolute file path, and a path into a folder.
  EXPECT_EQ(InterpretTypedName("sub/x", d, "*.SCR", "*.SCR").file, d + "sub/x.scr");
  // Nothing typed: nothing happens.
  c = InterpretTypedName("  ", d, "*.LOG", "*.LOG");
  EXPECT_FALSE(c.file);
  EXPECT_FALSE(c.folder);
}

}  // namespace
}  // namespace korvane
