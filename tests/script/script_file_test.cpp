/*
 * Checks the byte form of script files in both directions: scripts built in memory are saved into
 * the fixture's temporary folder and compared byte for byte, or loaded back and compared statement
 * by statement. Numbers are stored low byte first. A script is a type id, statement count, limit
 * and delta of two bytes each; a statement is a two-byte type id, a one-byte kind, a two-byte
 * value and a two-byte text length before the text. Damaged or foreign bytes must load as null,
 * and a failed save must leave the existing file untouched.
 */
#include "script/script_file.h"

#include <gtest/gtest.h>

#include <string>

#include "script/script_test_fixture.h"

namespace korvane {
namespace {

using testing::Bytes;
using testing::kEmptyScript;
using testing::kLoginScript;
using ScriptFile = testing::ScriptFileTest;

TEST_F(ScriptFile, StoresTheKnownByteForms) {
  EXPECT_EQ(Saved(Script()), kEmptyScript);
  EXPECT_EQ(Saved(*LoginScript()), kLoginScript);
}

TEST_F(ScriptFile, AbsentAndEmptyTextAreStoredAlikeAndLoadAsAbsent) {
  Script script;
  script.Append(std::make_unique<ScriptStatement>(StatementKind::STOPLOG, 0, std::nullopt));
  script.Append(std::make_unique<ScriptStatement>(StatementKind::STOPLOG, 0, ""));
  // One STOPLOG record of seven bytes: id 0x03EB (1003), kind 4, value 0, text length 0. Nothing
  // marks a missing text, so nullopt and "" give the same bytes and loading can return only one of
  // them.
  const Bytes record = {0xEB, 0x03, 0x04, 0x00, 0x00, 0x00, 0x00};
  Bytes expected = {0xEA, 0x03, 0x02, 0x00, 0x0A, 0x00, 0x01, 0x00};
  expected.insert(expected.end(), record.begin(), record.end());
  expected.insert(expected.end(), record.begin(), record.end());
  EXPECT_EQ(Saved(script), expected);

  auto loaded = LoadScript(dir_.File("T.SCR"));
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->Count(), 2);
  EXPECT_EQ(loaded->At(0).Text(), std::nullopt);
  EXPECT_EQ(loaded->At(1).Text(), std::nullopt);
}

TEST_F(ScriptFile, StatementsRoundTripWithLongTextsAndFullValues) {
  Script script;
  // 300 needs both bytes of the length field (0x012C), and the 0xDF checks that a character above
  // 0x7F survives unchanged.
  std::string long_text(300, 'x');
  long_text[150] = static_cast<char>(0xDF);
  script.Append(std::make_unique<ScriptStatement>(StatementKind::PUTSTR, 0, long_text));
  script.Append(std::make_unique<ScriptStatement>(StatementKind::DELAY, 65535));
  script.Append(std::make_unique<ScriptStatement>(StatementKind::STARTLOG, 0, "LOG.TXT"));
  script.Append(std::make_unique<ScriptStatement>());
  ASSERT_TRUE(SaveScript(script, dir_.File("T.SCR")));

  auto loaded = LoadScript(dir_.File("T.SCR"));
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->Count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(loaded->At(i), script.At(i)) << i;
  EXPECT_EQ(loaded->At(0).Text(), long_text);
  EXPECT_EQ(loaded->At(3).Kind(), StatementKind::EMPTY);
}

// A new script has limit 10 and delta 1, so the eleventh statement raises the limit to 11. The
// limit is part of the file, so it must survive saving even when no statement is left.
TEST_F(ScriptFile, LimitGrowsByOnePastTenAndStaysWhenStatementsGo) {
  Script script;
  for (int i = 0; i < 11; ++i) script.Append(std::make_unique<ScriptStatement>());
  EXPECT_EQ(script.Limit(), 11);
  // Offset 4 is the low byte of the limit, after the id and the count.
  EXPECT_EQ(Saved(script)[4], 11);

  while (script.Count() > 0) script.Free(0);
  EXPECT_EQ(script.Limit(), 11);
  EXPECT_EQ(Saved(script), (Bytes{0xEA, 0x03, 0x00, 0x00, 0x0B, 0x00, 0x01, 0x00}));

  auto loaded = LoadScript(dir_.File("T.SCR"));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Limit(), 11);
  EXPECT_EQ(loaded->Delta(), 1);
}

TEST_F(ScriptFile, LoadScriptRefusesWhatIsNoScript) {
  Bytes unknown_kind = kLoginScript;
  // Offset 10 is the first statement's kind, after the 8-byte script header and the 2-byte id.
  unknown_kind[10] = 6;
  // The count is 1, but the record that follows has id 0x03E8 (1000) instead of the statement's
  // 1003.
  Bytes with_entry = {0xEA, 0x03, 0x01, 0x00, 0x0A, 0x00, 0x01, 0x00, 0xE8,
                      0x03, 0x01, 0x00, 'X',  0x00, 0x00, 0x00, 0x00};
  // Id 0 stands for a null object where the one counted statement should be.
  Bytes with_null = {0xEA, 0x03, 0x01, 0x00, 0x0A, 0x00, 0x01, 0x00, 0x00, 0x00};
  Bytes port_parameters = {0xEC, 0x03};
  port_parameters.resize(2 + 25 + 2, 0);
  Bytes nested;  // scripts inside scripts, deep enough to exhaust the stack if followed
  for (int level = 0; level < 60000; ++level) {
    // Each level claims 0x3FFC (16380) statements and starts the next script as its first one.
    nested.insert(nested.end(), {0xEA, 0x03, 0xFC, 0x3F, 0xFC, 0x3F, 0x01, 0x00});
  }
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"short file", Bytes(kLoginScript.begin(), kLoginScript.begin() + 17)},
      {"header only", Bytes(kLoginScript.begin(), kLoginScript.begin() + 8)},
      {"unregistered type id", {0x39, 0x30, 0x00, 0x00, 0x0A, 0x00, 0x01, 0x00}},
      {"KORVANE.STM", {0xE9, 0x03, 0x00, 0x00, 0x14, 0x00, 0x0A, 0x00}},
      {"KORVANE.PRM", port_parameters},
      {"no object", {0x00, 0x00}},
      {"empty file", {}},
      {"kind above 5", unknown_kind},
      {"an entry among the statements", with_entry},
      {"a missing statement", with_null},
      {"scripts nested in scripts", nested},
  };
  for (const Case& c : cases) {
    dir_.WriteFile("X.SCR", c.bytes);
    EXPECT_EQ(LoadScript(dir_.File("X.SCR")), nullptr) << c.what;
  }
  EXPECT_EQ(LoadScript(dir_.File("MISSING.SCR")), nullptr);

  dir_.WriteFile("X.SCR", kLoginScript);  // the same path holding a script loads
  EXPECT_NE(LoadScript(dir_.File("X.SCR")), nullptr);
}

TEST_F(ScriptFile, FailedSaveLeavesTheOldScript) {
  dir_.WriteFile("T.SCR", kLoginScript);
  Script script;
  // The two-byte length field ends at 65535, so 70000 characters do not fit.
  script.Append(std::make_unique<ScriptStatement>(StatementKind::PUTSTR, 0,
                                                  std::string(70000, 'x')));  // cannot be stored
  EXPECT_FALSE(SaveScript(script, dir_.File("T.SCR")));
  EXPECT_EQ(dir_.ReadFile("T.SCR"), kLoginScript);
  EXPECT_FALSE(SaveScript(script, dir_.File("none/T.SCR")));
}

TEST(ScriptFileTypesTest, AreTheScriptAndItsStatementsOnly) {
  const TypeRegistry& types = ScriptFileTypes();
  ASSERT_NE(types.Find(1002), nullptr);
  ASSERT_NE(types.Find(1003), nullptr);
  EXPECT_EQ(types.Find(1002)->type, std::type_index(typeid(Script)));
  EXPECT_EQ(types.Find(1003)->type, std::type_index(typeid(ScriptStatement)));
  for (uint16_t other : {1000, 1001, 1004}) EXPECT_EQ(types.Find(other), nullptr) << other;
}

}  // namespace
}  // namespace korvane
