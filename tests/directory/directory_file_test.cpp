/*
 * Checks saving and loading of the phone directory against exact bytes, and what is left of it
 * when the file is damaged, foreign or missing. Each test works in a temporary directory of its
 * own, and the scripted questions record the messages that saving shows. Loading reports trouble
 * through the damaged flag and still hands back a usable directory.
 */
#include "directory/directory_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/scripted_questions.h"
#include "support/temp_directory.h"

namespace korvane {
namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first: type id 0x03E9, count 0, Limit 20, Delta 10.
const Bytes kEmptyDirectory = {0xE9, 0x03, 0x00, 0x00, 0x14, 0x00, 0x0A, 0x00};
// Two entries, Box/123/none and Q/none/LOGIN, Limit 20, Delta 10.
const Bytes kTwoEntries = {0xE9, 0x03, 0x02, 0x00, 0x14, 0x00, 0x0A, 0x00, 0xE8, 0x03, 0x03, 0x00,
                           'B',  'o',  'x',  0x03, 0x00, '1',  '2',  '3',  0x00, 0x00, 0xE8, 0x03,
                           0x01, 0x00, 'Q',  0x00, 0x00, 0x05, 0x00, 'L',  'O',  'G',  'I',  'N'};

class DirectoryFileTest : public ::testing::Test {
 protected:
  std::string Path() const { return DirectoryFilePath(dir_.Path()); }

  // The same values that kEmptyDirectory holds, so a replacement for an unusable file matches a
  // directory that was just created.
  void ExpectEmptyNewDirectory(const DirectoryCollection& directory) {
    EXPECT_EQ(directory.Count(), 0);
    EXPECT_EQ(directory.Limit(), 20);
    EXPECT_EQ(directory.Delta(), 10);
  }

  testing::TempDirectory dir_;
  testing::ScriptedQuestions questions_;
};

// Compares the file byte by byte before loading it, since a matching mistake in writing and
// reading would pass a mere round trip.
TEST_F(DirectoryFileTest, SavesAndLoadsKorvaneStmInTheProgramDirectory) {
  EXPECT_EQ(Path(), dir_.File("KORVANE.STM"));
  DirectoryCollection directory;
  directory.Append(DirectoryEntry::Create("Box", "123", std::nullopt));
  directory.Append(DirectoryEntry::Create("Q", std::nullopt, "LOGIN"));
  EXPECT_TRUE(SaveDirectory(directory, questions_, Path()));
  EXPECT_EQ(dir_.ReadFile("KORVANE.STM"), kTwoEntries);
  EXPECT_TRUE(questions_.Messages().empty());

  LoadedDirectory loaded = LoadDirectory(Path());
  EXPECT_FALSE(loaded.damaged);
  ASSERT_EQ(loaded.directory->Count(), 2);
  EXPECT_EQ(loaded.directory->At(1), *DirectoryEntry::Create("Q", std::nullopt, "LOGIN"));
}

TEST_F(DirectoryFileTest, NewEmptyDirectoryIsStoredIn8Bytes) {
  EXPECT_TRUE(SaveDirectory(DirectoryCollection(), questions_, Path()));
  EXPECT_EQ(dir_.ReadFile("KORVANE.STM"), kEmptyDirectory);
}

// The first case is a well-formed entry, so it is the type that is refused, not the bytes. An
// existing file of 0 bytes is damage, while a missing one is not.
TEST_F(DirectoryFileTest, WhatIsNoDirectoryLoadsAsANewEmptyOneAndCountsAsDamage) {
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"an entry instead of a directory", {0xE8, 0x03, 0x01, 0x00, 'X', 0x00, 0x00, 0x00, 0x00}},
      {"no object", {0x00, 0x00}},
      {"an unregistered type", {0x39, 0x30, 0x00, 0x00}},
      {"an empty file", {}},
  };
  for (const Case& c : cases) {
    dir_.WriteFile("KORVANE.STM", c.bytes);
    LoadedDirectory loaded = LoadDirectory(Path());
    ExpectEmptyNewDirectory(*loaded.directory);
    EXPECT_TRUE(loaded.damaged) << c.what;
  }
  LoadedDirectory missing = LoadDirectory(dir_.File("MISSING.STM"));
  ExpectEmptyNewDirectory(*missing.directory);
  EXPECT_FALSE(missing.damaged) << "a first start";
}

TEST_F(DirectoryFileTest, DirectoriesNestedInADirectoryAreRefusedNotFollowed) {
  Bytes nested;  // deep enough to exhaust the stack if each were loaded inside the one before
  // Each level is a header of 8 bytes that announces 0x3FFC = 16380 elements, and the first of
  // them is the next header; 60000 levels make 480000 bytes.
  for (int level = 0; level < 60000; ++level) {
    nested.insert(nested.end(), {0xE9, 0x03, 0xFC, 0x3F, 0xFC, 0x3F, 0x01, 0x00});
  }
  dir_.WriteFile("KORVANE.STM", nested);
  LoadedDirectory loaded = LoadDirectory(Path());
  EXPECT_TRUE(loaded.damaged);
  EXPECT_EQ(loaded.directory->Count(), 0);
}

TEST_F(DirectoryFileTest, DamagedFileKeepsTheEntriesReadWhole) {
  Bytes badSecondEntry = kTwoEntries;
  // The directory header takes bytes 0 to 7 and the first entry 14 more, 8 to 21, so the second
  // begins at 22. The id becomes 0x0377 instead of 0x03E8.
  badSecondEntry[22] = 0x77;  // the second entry's type id
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {{"cut short", Bytes(kTwoEntries.begin(), kTwoEntries.end() - 2)},
               {"a bad type id in the second entry", badSecondEntry}};
  for (const auto& c : cases) {
    dir_.WriteFile("KORVANE.STM", c.bytes);
    LoadedDirectory loaded = LoadDirectory(Path());
    EXPECT_TRUE(loaded.damaged) << c.what;
    ASSERT_EQ(loaded.directory->Count(), 1) << c.what;
    EXPECT_EQ(loaded.directory->At(0), *DirectoryEntry::Create("Box", "123", std::nullopt));
  }
}

// One entry takes the singular "Eintrag", 0 the plural "Einträge". Without a copy the text must
// also say that changes will not be stored in this session.
TEST(DamagedDirectoryTextTest, SaysHowManyEntriesWereReadAndWhereTheCopyIs) {
  EXPECT_EQ(DamagedDirectoryText(1, std::string("/h/KORVANE.STM.defekt")),
            "Das Telefonverzeichnis ist beschädigt. Gelesen wurden 1 Eintrag.\rDie beschädigte "
            "Datei wurde aufbewahrt als:\r/h/KORVANE.STM.defekt");
  EXPECT_EQ(DamagedDirectoryText(0, std::nullopt),
            "Das Telefonverzeichnis ist beschädigt. Gelesen wurden 0 Einträge.\rDie beschädigte "
            "Datei konnte nicht aufbewahrt werden. Sie bleibt, wie sie ist; Änderungen am "
            "Verzeichnis werden in dieser Sitzung nicht gespeichert.");
}

// The folder "gone" does not exist, so the file cannot be created even though the directory itself
// is valid. Comparing the whole list also proves that the user sees exactly one message.
TEST_F(DirectoryFileTest, FileThatCannotBeCreatedIsReported) {
  DirectoryCollection directory;
  EXPECT_FALSE(SaveDirectory(directory, questions_, dir_.File("gone/KORVANE.STM")));
  using Message = testing::ScriptedQuestions::Message;
  EXPECT_EQ(
      questions_.Messages(),
      (std::vector<Message>{{"Fehler beim Erzeugen der Verzeichnisdatei!", "Fehler", 16, false}}));
}

}  // namespace
}  // namespace korvane
