/*
 * Checks that pasted UTF-8 text turns into single-byte ANSI keys, with one carriage return per
 * line end, and that AnsiToOem then maps those keys to OEM bytes.
 */
#include "terminal/pasted_text.h"

#include <gtest/gtest.h>

#include "platform/charset.h"

namespace korvane {
namespace {

TEST(PastedKeysTest, LineEndsBecomeOneCarriageReturnAndTextTheLinesCharacters) {
  const struct {
    const char* pasted;
    std::string keys;
  } cases[] = {
      {"ls -l\n", "ls -l\r"},
      {"a\r\nb\r\n", "a\rb\r"},
      {"a\rb", "a\rb"},
      {"a\n\nb", "a\r\rb"},
      {"a\n\r\nb", "a\r\rb"},
      {"Grüße",
       "Gr\xFC\xDF"
       "e"},
      {"\xE2\x95\x94x", "?x"},  // a box-drawing character has no ANSI place
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PastedKeys(c.pasted), c.keys) << c.pasted;
}

TEST(PastedKeysTest, UmlautsGoOutInTheOemSetOfTheLine) {
  std::string line;
  for (char c : PastedKeys("Äpfel übers Öl\n")) line.push_back(AnsiToOem(c));
  // The literals are split because a hex escape swallows following hex digits: "\x81bers" would be
  // read as \x81be.
  EXPECT_EQ(line,
            "\x8E"
            "pfel \x81"
            "bers \x99"
            "l\r");
}

}  // namespace
}  // namespace korvane
