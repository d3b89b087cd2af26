/*
 * Checks a directory in three roles: as editable lines, as the fields of an entry, and as the
 * source of a dial. Entries are built from plain texts and loaded into a DirectoryLines, whose
 * lines are edited before RebuildDirectory carries them back into the collection. Whole
 * directories are compared as one string of their stored texts, because a line can lose characters
 * that the entry still has. The later tests turn entries into fields and back, and check what
 * PrepareDial leaves in a session.
 */
#include "directory/directory_lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "directory/dial_request.h"
#include "directory/entry_fields.h"

namespace korvane {
namespace {

using Text = std::optional<std::string>;

struct Texts {
  Text name, phone, script;
};

// Each call makes a new entry, so the same Texts can be handed over to a DirectoryLines and still
// serve as the expected value later.
std::unique_ptr<DirectoryEntry> Make(const Texts& t) {
  return DirectoryEntry::Create(t.name, t.phone, t.script);
}

DirectoryCollection DirectoryOf(const std::vector<Texts>& entries) {
  DirectoryCollection directory;
  for (const Texts& t : entries) directory.Append(Make(t));
  return directory;
}

// The entries' texts, one entry a line, "-" for none: a difference shows in the message.
std::string Describe(const std::vector<Texts>& entries) {
  // An absent text prints as "-" and an empty one as nothing between the bars, so the two stay
  // apart in the comparison.
  std::string out;
  for (const Texts& t : entries) {
    out += (t.name ? *t.name : "-") + " | " + (t.phone ? *t.phone : "-") + " | " +
           (t.script ? *t.script : "-") + "\n";
  }
  return out;
}

// Reads the entries through their accessors and not through LineText, so a name or number cut by
// its column shows up as a difference.
std::string Describe(const DirectoryCollection& directory) {
  std::vector<Texts> texts;
  for (int i = 0; i < directory.Count(); ++i) {
    const DirectoryEntry& e = directory.At(i);
    texts.push_back({e.Name(), e.Phone(), e.ScriptName()});
  }
  return Describe(texts);
}

// Entries whose texts do not fit their columns: their lines cannot give them back.
const Texts kLongName{"Mailbox Hamburg-Nord", "0401234", "NORD"};
const Texts kLongNumber{"Box", "00494012345678901", std::nullopt};
// With all three texts this long, the line is a fixed message instead of columns. The first test
// expects that message at index 3.
const Texts kOverlong{std::string(60, 'n'), std::string(40, '1'), std::string(30, 's')};
const Texts kPlain{"Box", "123", "LOGIN"};

TEST(DirectoryLinesTest, ConfirmingUntouchedLinesKeepsEveryEntryAsItWas) {
  const std::vector<Texts> entries = {kLongName, kPlain, kLongNumber, kOverlong};
  DirectoryCollection directory = DirectoryOf(entries);
  const DirectoryLines lines(directory);

  ASSERT_EQ(lines.Count(), 4);
  EXPECT_EQ(lines.Text(1), Make(kPlain)->LineText());
  EXPECT_EQ(lines.Text(3), "Shit happens too much");
  // What rebuilding from the lines alone would have made of the long name.
  EXPECT_NE(DirectoryEntry::CreateFromLine(lines.Text(0))->Name(), kLongName.name);

  // No line was edited, so the rebuild has to carry the entries over whole, even where the line
  // holds less than the entry.
  lines.RebuildDirectory(directory);
  EXPECT_EQ(Describe(directory), Describe(entries));
}

TEST(DirectoryLinesTest, EditedInsertedAndDeletedLinesChangeTheDirectoryInPlace) {
  DirectoryCollection directory = DirectoryOf({kLongName, kPlain, kLongNumber});
  DirectoryLines lines(directory);

  const Texts edited{"Neue Box", "0301234", "NEU"};
  const Texts added{"Erste", "111", std::nullopt};
  const Texts between{"Zweite", "222", "ZWEI"};
  // The indexes count the lines as the calls before have left them. Long, plain, number becomes
  // long, edited, number; removing 2 leaves long, edited; inserting at 0 and then at 2 gives
  // added, long, between, edited; the last insert, at Count(), appends.
  ASSERT_TRUE(lines.Replace(1, Make(edited)));
  EXPECT_EQ(lines.Text(1), Make(edited)->LineText());
  ASSERT_TRUE(lines.Remove(2));
  ASSERT_TRUE(lines.Insert(0, Make(added)));
  ASSERT_TRUE(lines.Insert(2, Make(between)));
  ASSERT_TRUE(lines.Insert(lines.Count(), Make(kPlain)));

  // Nothing reaches the directory before it is rebuilt.
  EXPECT_EQ(Describe(directory), Describe({kLongName, kPlain, kLongNumber}));
  lines.RebuildDirectory(directory);
  EXPECT_EQ(Describe(directory), Describe({added, kLongName, between, edited, kPlain}));
}

TEST(DirectoryLinesTest, BadIndexesAndNullEntriesChangeNothing) {
  DirectoryCollection directory = DirectoryOf({kPlain});
  DirectoryLines lines(directory);
  EXPECT_FALSE(lines.Insert(-1, Make(kPlain)));
  // With one line, index 1 would still be a valid place to insert, namely the end, so 2 is the
  // first bad one. Replace and Remove need an existing line, so for them 1 is already out of
  // range.
  EXPECT_FALSE(lines.Insert(2, Make(kPlain)));
  EXPECT_FALSE(lines.Insert(0, nullptr));
  EXPECT_FALSE(lines.Replace(1, Make(kPlain)));
  EXPECT_FALSE(lines.Replace(0, nullptr));
  EXPECT_FALSE(lines.Remove(1));
  EXPECT_FALSE(lines.Remove(-1));
  EXPECT_EQ(lines.Count(), 1);

  // Every line deleted and confirmed: the directory is empty.
  ASSERT_TRUE(lines.Remove(0));
  lines.RebuildDirectory(directory);
  EXPECT_EQ(directory.Count(), 0);
}

TEST(EntryFieldsTest, FieldsOfAnEntryAndTheEntryOfFields) {
  EXPECT_EQ(FieldsOf(*Make({"Box", std::nullopt, "LOGIN"})), (EntryFields{"Box", "", "LOGIN"}));
  // A field holds at most 39 characters, the same limit the edits of the entry dialog have, so 50
  // are cut to 39.
  EXPECT_EQ(FieldsOf(*Make({std::string(50, 'x'), "1", std::nullopt})).name, std::string(39, 'x'));

  // Trailing blanks go as the line would drop them, leading ones stay; empty texts are none.
  const auto entry = EntryFromFields({" Box  ", "", "  "});
  EXPECT_EQ(entry->Name(), Text(" Box"));
  EXPECT_EQ(entry->Phone(), std::nullopt);
  EXPECT_EQ(entry->ScriptName(), std::nullopt);
  // For texts that fit their columns, the entry is the one its line gives back.
  const EntryFields fitting{"Mailbox Nord", "0401234567", "NORD "};
  EXPECT_TRUE(*EntryFromFields(fitting) ==
              *DirectoryEntry::CreateFromLine(EntryFromFields(fitting)->LineText()));
}

TEST(EntryFieldsTest, AScriptNameWithAPathIsNoBaseName) {
  for (const char* name : {"../LOGIN", "/tmp/LOGIN", "sub/LOGIN", "C:LOGIN", "..\\LOGIN"}) {
    EXPECT_TRUE(ScriptNameHasPath(name)) << name;
  }
  // What counts is a slash, a backslash or a colon. Dots alone make no path, so even ".." passes.
  for (const char* name : {"", "LOGIN", "..", "log-in_2", "LOGIN.SCR"}) {
    EXPECT_FALSE(ScriptNameHasPath(name)) << name;
  }
}

TEST(DialRequestTest, TheWholeNumberAndTheScriptsFirstEightCharacters) {
  struct Case {
    const char* what;
    Texts entry;
    bool taken;
    std::string number, script;
  } cases[] = {
      {"number and script", {"Box", "0301234", "LOGIN"}, true, "0301234", "LOGIN"},
      {"no script: none runs", {"Box", "0301234", std::nullopt}, true, "0301234", ""},
      {"no number: an empty dial", {"Box", std::nullopt, "LOGIN"}, true, "", "LOGIN"},
      {"a long script name is cut to 8", {"Box", "1", "LANGERNAME"}, true, "1", "LANGERNA"},
      {"16 digits whole", {"Box", std::string(16, '9'), "S"}, true, std::string(16, '9'), "S"},
      {"39 characters whole", {"Box", std::string(39, '9'), "S"}, true, std::string(39, '9'), "S"},
      {"40 would be cut: refused", {"Box", std::string(40, '9'), "S"}, false, "old", "OLD"},
  };
  for (const Case& c : cases) {
    SessionState session;
    // The old values show what PrepareDial touches: an entry without a script must clear "OLD",
    // while a refused number must leave both values as they were.
    session.NumberToDial = "old";
    session.ScriptToRun = "OLD";
    EXPECT_EQ(PrepareDial(*Make(c.entry), session), c.taken) << c.what;
    EXPECT_EQ(session.NumberToDial, c.number) << c.what;
    EXPECT_EQ(session.ScriptToRun, c.script) << c.what;
  }
}

}  // namespace
}  // namespace korvane
