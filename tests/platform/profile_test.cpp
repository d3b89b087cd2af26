/*
 * Checks reading and writing of an INI profile by putting exact bytes on disk, calling the profile
 * functions and comparing their results or the file's bytes afterwards. The file holds UTF-8,
 * while the plain functions take and return ANSI text and those ending in Utf8 return UTF-8. Each
 * test works in a folder of its own, which SetUp makes and TearDown removes.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace korvane {
namespace {

namespace fs = std::filesystem;

// A profile as the program and a user editing it by hand leave it: comments, blanks around
// names and values, quotes, an empty value, a key outside any section.
constexpr const char* kProfile =
    "Lost=outside\n"
    "; Korvane\n"
    "[Korvane]\n"
    "Modem-Init=ATZ\n"
    "  W\xC3\xA4hl-Pr\xC3\xA4"
    "fix = ATDT  \n"
    "Echo=\"J\"\n"
    "Empty=\n"
    "\n"
    "[ Schnittstellen ]\n"
    "COM1=/dev/ttyUSB0\n"
    "; end\n";

class Profile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time apart.
    dir_ = fs::temp_directory_path() /
           ("korvane-profile-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was broken off may have left a folder of the same name.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = (dir_ / "KORVANE.INI").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The temporary stream closes at the end of the statement, so the text is in the file before the
  // function under test opens it. Binary mode keeps the line ends as given.
  void Put(const std::string& text) { std::ofstream(file_, std::ios::binary) << text; }
  std::string Get() {
    std::ifstream in(file_, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  fs::path dir_;
  std::string file_;
};

TEST_F(Profile, ReadsValuesAndFallsBack) {
  Put(kProfile);
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  };
  // Covers the ways a name can match and each reason for the fallback. "Lost" stands before the
  // first header and so belongs to no section, while "Empty" is found and gives "" instead of the
  // fallback.
  const Case cases[] = {
      {"Korvane", "Modem-Init", "ATZ"},
      {"KORVANE", "modem-init", "ATZ"},  // names without regard to case
      {"Korvane",
       "W\xC4hl-Pr\xE4"
       "fix",
       "ATDT"},  // ANSI name, blanks around it
      {"korvane",
       "w\xE4HL-PR\xC4"
       "FIX",
       "ATDT"},                  // umlauts fold too
      {"Korvane", "Echo", "J"},  // quotes come off
      {"Korvane", "Empty", ""},  // an empty value is a value
      {"Korvane", "Missing", "fallback"},
      {"Korvane", "COM1", "fallback"},  // in another section
      {"Schnittstellen", "COM1", "/dev/ttyUSB0"},
      {"Schnittstellen", "Lost", "fallback"},
      {"Nowhere", "Echo", "fallback"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReadProfileString(c.section, c.key, "fallback", file_), c.expected)
        << c.section << "/" << c.key;
  EXPECT_EQ(ReadProfileString("Korvane", "Echo", "x", file_ + ".missing"), "x");
}

// A whole section reads as its single keys would: in the file's order, up to the next header,
// from the first section of the name only.
TEST_F(Profile, ReadsAWholeSection) {
  // The added header differs from the first only in case, so it names the same section again; its
  // "Later" must not show up below.
  Put(std::string(kProfile) + "[korvane]\nLater=not read\n");
  using Entries = std::vector<std::pair<std::string, std::string>>;
  // Names keep the spelling of the file, here in UTF-8, whatever the case of the section asked
  // for; comments and blank lines give no entry.
  EXPECT_EQ(ReadProfileSectionUtf8("KORVANE", file_), (Entries{{"Modem-Init", "ATZ"},
                                                               {"W\xC3\xA4hl-Pr\xC3\xA4"
                                                                "fix",
                                                                "ATDT"},
                                                               {"Echo", "J"},
                                                               {"Empty", ""}}));
  EXPECT_EQ(ReadProfileSectionUtf8("Schnittstellen", file_), (Entries{{"COM1", "/dev/ttyUSB0"}}));
  EXPECT_TRUE(ReadProfileSectionUtf8("Nowhere", file_).empty());
  EXPECT_TRUE(ReadProfileSectionUtf8("Korvane", file_ + ".missing").empty());
}

TEST_F(Profile, ConvertsBetweenUtf8OnDiskAndAnsiInside) {
  Put("[Korvane]\nText=Gr\xC3\xBC\xC3\x9F"
      "e \xE2\x82\xAC\n");
  // One byte per character in ANSI: FC for C3 BC, DF for C3 9F, and 80 for the euro sign's E2 82
  // AC.
  EXPECT_EQ(ReadProfileString("Korvane", "Text", "", file_),
            "Gr\xFC\xDF"
            "e \x80");
  EXPECT_EQ(ReadProfileStringUtf8("Korvane", "Text", "", file_),
            "Gr\xC3\xBC\xC3\x9F"
            "e \xE2\x82\xAC");

  // Name and value go in as ANSI and must come out on disk as UTF-8, C4 becoming C3 84, with the
  // line above untouched.
  ASSERT_TRUE(WriteProfileString("Korvane",
                                 "W\xE4hl-Pr\xE4"
                                 "fix",
                                 "\xC4"
                                 "T",
                                 file_));
  EXPECT_EQ(Get(),
            "[Korvane]\nText=Gr\xC3\xBC\xC3\x9F"
            "e \xE2\x82\xAC\n"
            "W\xC3\xA4hl-Pr\xC3\xA4"
            "fix=\xC3\x84T\n");

  // A file an older version wrote in ANSI still reads.
  Put("[Korvane]\nW\xE4hl-Pr\xE4"
      "fix=\xC4T\n");
  // The bytes E4 and C4 here are not valid UTF-8, so they must come back unchanged.
  EXPECT_EQ(ReadProfileString("Korvane",
                              "W\xE4hl-Pr\xE4"
                              "fix",
                              "", file_),
            "\xC4T");
}

TEST_F(Profile, WritesChangeOnlyTheirLine) {
  const std::string base = kProfile;
  struct Case {
    const char* what;
    std::function<bool(const std::string&)> change;
    std::string expected;
  };
  // Builds the expected file from the base text by changing the first occurrence of `from`. A text
  // that does not occur makes replace throw, so a mistyped case cannot pass unnoticed.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = base;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // A changed line keeps the name as the file spells it, although the call says "MODEM-INIT". A
  // new key goes before the blank line that ends its section but after a closing comment, and a
  // deleted section takes its comments along.
  const Case cases[] = {
      {"new value",
       [](const std::string& f) { return WriteProfileString("korvane", "MODEM-INIT", "AT&F", f); },
       replaced("Modem-Init=ATZ\n", "Modem-Init=AT&F\n")},
      {"same value leaves the file as it is",
       [](const std::string& f) { return WriteProfileString("Korvane", "Modem-Init", "ATZ", f); },
       base},
      {"new key goes after the section's last line",
       [](const std::string& f) { return WriteProfileString("Korvane", "Neu", "1", f); },
       replaced("Empty=\n", "Empty=\nNeu=1\n")},
      {"new key in the last section",
       [](const std::string& f) { return WriteProfileString("Schnittstellen", "COM2", "/x", f); },
       base + "COM2=/x\n"},
      {"new section at the end",
       [](const std::string& f) { return WriteProfileString("Neu", "A", "b", f); },
       base + "\n[Neu]\nA=b\n"},
      {"deleted key", [](const std::string& f) { return DeleteProfileKey("KORVANE", "echo", f); },
       replaced("Echo=\"J\"\n", "")},
      {"deleting a missing key changes nothing",
       [](const std::string& f) { return DeleteProfileKey("Korvane", "Nope", f); }, base},
      {"deleted section",
       [](const std::string& f) { return DeleteProfileSection("schnittstellen", f); },
       replaced("[ Schnittstellen ]\nCOM1=/dev/ttyUSB0\n; end\n", "")},
  };
  for (const Case& c : cases) {
    // Each case starts from the same file, so their order does not matter.
    Put(base);
    EXPECT_TRUE(c.change(file_)) << c.what;
    EXPECT_EQ(Get(), c.expected) << c.what;
  }
}

// Stored as they are, these would read back as something else: the line break would add a second
// line "Echo=N", "A=B" would split at its first equals sign, and "[Other]" would look like a
// header.
TEST_F(Profile, RefusesWhatCannotBeStoredOnOneLine) {
  Put(kProfile);
  EXPECT_FALSE(WriteProfileString("Korvane", "Modem-Init", "ATZ\nEcho=N", file_));
  EXPECT_FALSE(WriteProfileString("Korvane", "A=B", "x", file_));
  EXPECT_FALSE(WriteProfileString("Korvane", "[Other]", "x", file_));
  EXPECT_FALSE(WriteProfileString("Korvane", "", "x", file_));
  EXPECT_FALSE(WriteProfileString("Kor]vane", "A", "x", file_));
  EXPECT_FALSE(WriteProfileString("Kor\nvane", "A", "x", file_));
  // A refusal must leave every byte of the file as it was.
  EXPECT_EQ(Get(), kProfile);
}

TEST_F(Profile, CreatesFolderAndFileAndReplacesTheFileWhole) {
  // Neither "a" nor "b" exists yet, so the first write has to make both folders; the second must
  // keep the key the first one stored.
  std::string nested = (dir_ / "a" / "b" / "KORVANE.INI").string();
  ASSERT_TRUE(WriteProfileString("Korvane", "Echo", "J", nested));
  ASSERT_TRUE(WriteProfileString("Korvane", "Modem-Init", "ATE", nested));
  EXPECT_EQ(ReadProfileString("Korvane", "Echo", "", nested), "J");
  EXPECT_EQ(ReadProfileString("Korvane", "Modem-Init", "", nested), "ATE");

  // CR LF line ends and the file's permissions stay; no temporary file is left behind.
  Put("[Korvane]\r\nEcho=N\r\n");
  // Narrower than the mode a new file usually gets, so a replacement that did not carry the mode
  // over would show.
  chmod(file_.c_str(), 0600);
  ASSERT_TRUE(WriteProfileString("Korvane", "Echo", "J", file_));
  ASSERT_TRUE(WriteProfileString("Korvane", "Neu", "1", file_));
  // The added line must take the CR LF of the others too.
  EXPECT_EQ(Get(), "[Korvane]\r\nEcho=J\r\nNeu=1\r\n");
  struct stat st {};
  ASSERT_EQ(stat(file_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  int entries = 0;
  // Counts regular files only, so the folder "a" made above does not matter.
  for (const auto& entry : fs::directory_iterator(dir_)) entries += entry.is_regular_file();
  EXPECT_EQ(entries, 1);

  // A folder where the file should be cannot be written; that is reported.
  EXPECT_FALSE(WriteProfileString("Korvane", "Echo", "J", (dir_ / "a").string()));
}

TEST_F(Profile, ReadsNumbers) {
  // Covers a number followed by text, text alone, nothing, and a number too large for an int.
  Put("[N]\na=12\nb=-3\nc=7 Tage\nd=abc\ne=\nf=99999999999\n");
  struct Case {
    const char* key;
    int expected;
  };
  // The default 5 equals none of the stored numbers, so a 5 shows that the default was used. "7
  // Tage" gives its leading 7, and 99999999999 stops at the largest int, 2147483647.
  for (Case c : {Case{"a", 12}, Case{"b", -3}, Case{"c", 7}, Case{"d", 5}, Case{"e", 5},
                 Case{"f", 2147483647}, Case{"missing", 5}})
    EXPECT_EQ(ReadProfileInt("N", c.key, 5, file_), c.expected) << c.key;
}

}  // namespace
}  // namespace korvane
