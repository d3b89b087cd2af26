/*
 * Checks how a directory entry turns into a line of fixed columns, back from such a line, and into
 * stored bytes. The tables pair three optional texts with the expected line or entry, and the
 * Entry helper builds the object from them. Together they pin the layout: name in columns 0 to 12,
 * phone from 13, script name from 30.
 */
#include "directory/directory_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "persist/memory_stream.h"

namespace korvane {
namespace {

using Text = std::optional<std::string>;

std::string Blanks(std::size_t n) {
  return std::string(n, ' ');
}
// Runs through 26 letters and begins again, so a cut or shifted text shows in the comparison;
// Letters(28) ends in "zab". Starting at 'A' tells the phone from the name.
std::string Letters(std::size_t n, char first = 'a') {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text.push_back(static_cast<char>(first + i % 26));
  return text;
}

DirectoryEntry Entry(Text name, Text phone, Text script) {
  return DirectoryEntry(name ? std::optional<std::string_view>(*name) : std::nullopt,
                        phone ? std::optional<std::string_view>(*phone) : std::nullopt,
                        script ? std::optional<std::string_view>(*script) : std::nullopt);
}

// The limit of 121 counts the three texts together, not the finished line: 40 + 40 + 41 still
// gives a line, one letter more gives the fixed sentence, and a script of 100 alone makes a line
// of 130. Texts are laid over each other: "12" and a blank replace N, O and P of the long name,
// and QRST stays visible.
TEST(DirectoryEntryTest, LineTextPutsTheTextsIntoTheirColumns) {
  struct Case {
    const char* what;
    Text name, phone, script;
    std::string line;
  } cases[] = {
      {"no script: 30 characters", "Box", "123", std::nullopt,
       "Box" + Blanks(10) + "123" + Blanks(13) + " "},
      {"full columns", Letters(13), Letters(16, 'A'), "LOGIN",
       Letters(13) + Letters(16, 'A') + " LOGIN"},
      {"nothing at all", std::nullopt, std::nullopt, std::nullopt, Blanks(30)},
      {"121 characters together is still a line", Letters(40), Letters(40, 'A'), Letters(41),
       Letters(13) + Letters(17, 'A') + Letters(41)},
      {"122 characters together", Letters(40), Letters(40, 'A'), Letters(42),
       "Shit happens too much"},
      {"long name shows through after a short number", "ABCDEFGHIJKLMNOPQRST", "12", std::nullopt,
       "ABCDEFGHIJKLM12 QRST" + Blanks(10)},
      {"script name past column 121", std::nullopt, std::nullopt, Letters(100),
       Blanks(30) + Letters(100)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Entry(c.name, c.phone, c.script).LineText(), c.line) << c.what;
  }
}

// Only trailing blanks go, and a column with nothing else becomes none. The overlong sentence is
// cut like any line: its first 13 characters give "Shit happens", the rest "too much".
TEST(DirectoryEntryTest, CreateFromLineCutsTheColumnsAndTrailingBlanks) {
  struct Case {
    const char* what;
    std::string line;
    Text name, phone, script;
  } cases[] = {
      {"shorter than 14 characters", "Box  ", "Box", std::nullopt, std::nullopt},
      {"no script column", "Box" + Blanks(10) + "123" + Blanks(14), "Box", "123", std::nullopt},
      {"leading blanks stay", "  Box" + Blanks(8) + " 12" + Blanks(14) + "  S  ", "  Box", " 12",
       "  S"},
      {"script name cut to 40", Blanks(30) + Letters(50), std::nullopt, std::nullopt, Letters(40)},
      {"overlong line", "Shit happens too much", "Shit happens", "too much", std::nullopt},
      {"empty", "", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    auto entry = DirectoryEntry::CreateFromLine(c.line);
    EXPECT_EQ(*entry, Entry(c.name, c.phone, c.script)) << c.what;
  }
}

// Fitting means at most 13, 16 and 40 characters and no trailing blanks; bytes above 0x7F must
// survive too.
TEST(DirectoryEntryTest, FittingEntriesComeBackEqualFromTheirLines) {
  struct Case {
    Text name, phone, script;
  } cases[] = {
      {"Box", "123", std::nullopt},
      {Letters(13), Letters(16, 'A'), Letters(40)},
      {std::nullopt, std::nullopt, std::nullopt},
      {std::nullopt, "0815", std::nullopt},
      {" Mailbox", std::nullopt, "LOGIN"},
      {"A B", "0 12", "x y"},
      {"M\xFC"
       "nchen",
       "089 1", "M\xDC"},
  };
  for (const Case& c : cases) {
    DirectoryEntry entry = Entry(c.name, c.phone, c.script);
    EXPECT_EQ(*DirectoryEntry::CreateFromLine(entry.LineText()), entry) << entry.LineText();
  }
}

TEST(DirectoryEntryTest, TrailingBlankOfANameIsLostThroughTheLine) {
  DirectoryEntry entry = Entry("Box ", "123", std::nullopt);
  EXPECT_EQ(DirectoryEntry::CreateFromLine(entry.LineText())->Name(), "Box");
}

// The explicit length 2 keeps the zero byte in the view; a text that begins with one counts as
// empty, whatever follows.
TEST(DirectoryEntryTest, EmptyTextsAreKeptAsNone) {
  auto entry = DirectoryEntry::Create("", std::string_view("\0x", 2), "S");
  EXPECT_EQ(entry->Name(), std::nullopt);
  EXPECT_EQ(entry->Phone(), std::nullopt);
  EXPECT_EQ(entry->ScriptName(), "S");
}

TEST(DirectoryEntryTest, StoresItsThreeTexts) {
  TypeRegistry registry;
  registry.Register<DirectoryEntry>(DirectoryEntry::kTypeId);
  MemoryStream out(registry);
  out.WriteObject(Entry("Box", "123", std::nullopt));
  // Low byte first: the type id 0x03E8, then each text as a 16-bit length and its bytes. The
  // missing script is a length of 0, which makes 2 + 5 + 5 + 2 = 14 bytes.
  const std::vector<uint8_t> stored = {0xE8, 0x03, 0x03, 0x00, 0x42, 0x6F, 0x78,
                                       0x03, 0x00, 0x31, 0x32, 0x33, 0x00, 0x00};
  EXPECT_EQ(out.Bytes(), stored);

  MemoryStream in(stored, registry);
  auto object = in.ReadObject();
  EXPECT_TRUE(in.Ok());
  EXPECT_EQ(dynamic_cast<DirectoryEntry&>(*object), Entry("Box", "123", std::nullopt));
}

}  // namespace
}  // namespace korvane
