// What the value boxes show and what the value dialog stores: a DELAY's duration in
// milliseconds, the other kinds' texts up to 39 characters of the ANSI set.
#include "script/statement_value.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane {
namespace {

// A DELAY shows its value and ignores any text, while the other kinds show their text or, without
// one, the placeholder.
TEST(StatementValueTest, TheValueBoxShowsTheDurationTheTextOrNoValue) {
  EXPECT_EQ(ValueBoxText(ScriptStatement(StatementKind::DELAY, 2000)), "2000 ms");
  EXPECT_EQ(ValueBoxText(ScriptStatement(StatementKind::DELAY, 0, "x")), "0 ms");
  EXPECT_EQ(ValueBoxText(ScriptStatement(StatementKind::PUTSTR, 0, "gast")), "gast");
  // 0xC4 is Ä in the ANSI set; the box gets it as UTF-8.
  EXPECT_EQ(ValueBoxText(ScriptStatement(StatementKind::STARTLOG, 0, "\xC4rger.log")), "Ärger.log");
  EXPECT_EQ(ValueBoxText(ScriptStatement(StatementKind::STOPLOG)), "»Kein Wert«");
  EXPECT_EQ(ValueBoxText(ScriptStatement()), "»Kein Wert«");
}

TEST(StatementValueTest, TheDialogStartsWithTheFirst39CharactersOrTheDigits) {
  const std::string fifty(50, 'w');
  // Cut to 39 characters, the longest text the dialog accepts back.
  EXPECT_EQ(InitialValueEntry(ScriptStatement(StatementKind::WAITFOR, 0, fifty)),
            std::string(39, 'w'));
  EXPECT_EQ(InitialValueEntry(ScriptStatement(StatementKind::WAITFOR)), "");
  // The digits come without the unit, so ParseDuration can take the entry back unchanged.
  EXPECT_EQ(InitialValueEntry(ScriptStatement(StatementKind::DELAY, 65535)), "65535");
}

// Both limits count: 65536 has five digits but exceeds 16 bits, and 123456 has six digits. Leading
// zeros are accepted, while a sign, a blank, an exponent or an empty entry gives no value.
TEST(StatementValueTest, ADurationIsOneToFiveDigitsUpTo65535) {
  const struct {
    const char* entry;
    std::optional<uint16_t> value;
  } cases[] = {{"2000", 2000}, {"0", 0},   {"00042", 42}, {"65535", 65535}, {"65536", {}},
               {"", {}},       {"-1", {}}, {"1e3", {}},   {" 20", {}},      {"123456", {}}};
  for (const auto& c : cases) EXPECT_EQ(ParseDuration(c.entry), c.value) << c.entry;
}

TEST(StatementValueTest, AnAcceptedEntryBecomesTheValueOrTheText) {
  ScriptStatement delay(StatementKind::DELAY, 0, "kept");
  ASSERT_TRUE(ApplyValueEntry(delay, "2000"));
  EXPECT_EQ(delay.Value(), 2000);
  EXPECT_EQ(delay.Text(), "kept");
  // Refused for its size, so the earlier 2000 must remain.
  EXPECT_FALSE(ApplyValueEntry(delay, "70000"));
  EXPECT_EQ(delay.Value(), 2000);

  ScriptStatement waitfor(StatementKind::WAITFOR, 7, "alt");
  ASSERT_TRUE(ApplyValueEntry(waitfor, "Passwort für Gäste:"));
  // Stored with one byte per character: ü becomes 0xFC and ä becomes 0xE4.
  EXPECT_EQ(waitfor.Text(), "Passwort f\xFCr G\xE4ste:");
  EXPECT_EQ(waitfor.Value(), 7);
  ASSERT_TRUE(ApplyValueEntry(waitfor, ""));  // an empty entry: no text
  EXPECT_EQ(waitfor.Text(), std::nullopt);
  ASSERT_TRUE(ApplyValueEntry(waitfor, std::string(39, 'a')));
  EXPECT_FALSE(ApplyValueEntry(waitfor, std::string(40, 'a')));
  EXPECT_FALSE(ApplyValueEntry(waitfor, "Ω"));  // not in the ANSI set
  // Neither refused entry replaced the 39 characters.
  EXPECT_EQ(waitfor.Text(), std::string(39, 'a'));
}

}  // namespace
}  // namespace korvane
