/*
 * Checks the UTF-8 code in both its forms: decoding and encoding over a whole string, and a
 * decoder fed one byte at a time. The two forms count bad input differently. The string decoder
 * yields one failure per malformed byte, while the stream decoder yields one replacement character
 * per malformed part, so the expected lists of the two tables are not interchangeable.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace korvane {
namespace {

// Every code point of the text, 0xFFFFFFFF for a malformed byte.
std::vector<uint32_t> Decoded(std::string_view text) {
  std::vector<uint32_t> out;
  // The loop has no increment because DecodeUtf8 moves i itself, past a whole character or a
  // single bad byte; if it left i in place, this would never end.
  for (size_t i = 0; i < text.size();) out.push_back(DecodeUtf8(text, i).value_or(0xFFFFFFFF));
  return out;
}

TEST(Utf8Test, DecodesWellFormedTextAndRefusesEachMalformedByte) {
  constexpr uint32_t kBad = 0xFFFFFFFF;
  // Some literals are split because a hex escape takes every hex digit after it: "\x80a" would be
  // one escape, not 0x80 and 'a'.
  const struct {
    const char* what;
    std::string text;
    std::vector<uint32_t> decoded;
  } cases[] = {
      {"ascii and umlauts", "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", {'a', 0xE4, 0x20AC, 0x1F600}},
      {"stray continuation",
       "\x80"
       "a",
       {kBad, 'a'}},
      {"lead byte at the end", "a\xC3", {'a', kBad}},
      {"missing continuation",
       "\xE2\x82"
       "a",
       {kBad, kBad, 'a'}},
      {"overlong slash", "\xC0\xAF", {kBad, kBad}},
      {"surrogate", "\xED\xA0\x80", {kBad, kBad, kBad}},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", {kBad, kBad, kBad, kBad}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decoded(c.text), c.decoded) << c.what;
    EXPECT_EQ(IsValidUtf8(c.text),
              c.decoded.end() == std::find(c.decoded.begin(), c.decoded.end(), kBad))
        << c.what;
  }
}

TEST(Utf8Test, EncodesWhatItDecodes) {
  // Includes both sides of the step from two to three bytes (0x7FF, 0x800), the first four-byte
  // value and the last code point.
  for (uint32_t cp : {0x41u, 0xE4u, 0x7FFu, 0x800u, 0x20ACu, 0xFFFDu, 0x10000u, 0x10FFFFu}) {
    std::string text;
    AppendUtf8(text, cp);
    size_t i = 0;
    EXPECT_EQ(DecodeUtf8(text, i), cp) << std::hex << cp;
    EXPECT_EQ(i, text.size());
  }
}

// The stream decoder, byte by byte as a line delivers them: the characters, with one
// replacement character for each maximal malformed part, the byte that ends one taken afresh.
TEST(Utf8Test, StreamDecoderGivesTheCharactersAndReplacesWhatIsMalformed) {
  constexpr uint32_t R = kReplacementCharacter;
  const struct {
    const char* name;
    std::string bytes;
    std::vector<uint32_t> characters;
  } cases[] = {
      {"two, three and four bytes",
       "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80",
       {0xE4, 0x20AC, 0x1F600}},
      {"a stray continuation byte and 0xFF", "a\x80\xFF", {'a', R, R}},
      {"a character cut by a plain byte", "\xE6\x97x", {R, 'x'}},
      {"a lead byte after a lead byte", "\xC3\xC3\xA4", {R, 0xE4}},
      {"overlong forms", "\xC0\xAF\xE0\x80\xAF", {R, R, R, R, R}},
      {"a surrogate", "\xED\xA0\x80", {R, R, R}},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Utf8StreamDecoder decoder;
    std::vector<uint32_t> seen;
    for (char byte : c.bytes) {
      // One byte can give two characters: in E6 97 'x', the 'x' yields the replacement for the cut
      // character and then itself.
      uint32_t out[2];
      const int count = decoder.Take(static_cast<uint8_t>(byte), out);
      seen.insert(seen.end(), out, out + count);
    }
    EXPECT_FALSE(decoder.Pending());
    EXPECT_EQ(seen, c.characters);
  }
  // A stream that stops in a character: Finish gives its replacement once.
  Utf8StreamDecoder decoder;
  uint32_t out[2];
  EXPECT_EQ(decoder.Take(0xE2, out), 0);
  EXPECT_TRUE(decoder.Pending());
  uint32_t cut = 0;
  EXPECT_TRUE(decoder.Finish(cut));
  EXPECT_EQ(cut, R);
  EXPECT_FALSE(decoder.Finish(cut));
}

}  // namespace
}  // namespace korvane
