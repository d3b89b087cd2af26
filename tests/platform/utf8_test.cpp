#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace korvane {
namespace {

// Every code point of the text, 0xFFFFFFFF for a malformed byte.
std::vector<uint32_t> Decoded(std::string_view text) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < text.size();) out.push_back(DecodeUtf8(text, i).value_or(0xFFFFFFFF));
  return out;
}

TEST(Utf8Test, DecodesWellFormedTextAndRefusesEachMalformedByte) {
  constexpr uint32_t kBad = 0xFFFFFFFF;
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
  for (uint32_t cp : {0x41u, 0xE4u, 0x7FFu, 0x800u, 0x20ACu, 0xFFFDu, 0x10000u, 0x10FFFFu}) {
    std::string text;
    AppendUtf8(text, cp);
    size_t i = 0;
    EXPECT_EQ(DecodeUtf8(text, i), cp) << std::hex << cp;
    EXPECT_EQ(i, text.size());
  }
}

}  // namespace
}  // namespace korvane
