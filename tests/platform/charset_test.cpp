#include "platform/charset.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(Charset, LettersMapBothWays) {
  struct Pair {
    uint8_t oem, ansi;
  };
  // ä ö ü Ä Ö Ü ß é à ç £
  for (Pair p : {Pair{0x84, 0xE4}, Pair{0x94, 0xF6}, Pair{0x81, 0xFC}, Pair{0x8E, 0xC4},
                 Pair{0x99, 0xD6}, Pair{0x9A, 0xDC}, Pair{0xE1, 0xDF}, Pair{0x82, 0xE9},
                 Pair{0x85, 0xE0}, Pair{0x87, 0xE7}, Pair{0x9C, 0xA3}}) {
    EXPECT_EQ(static_cast<uint8_t>(OemToAnsi(static_cast<char>(p.oem))), p.ansi) << int(p.oem);
    EXPECT_EQ(static_cast<uint8_t>(AnsiToOem(static_cast<char>(p.ansi))), p.oem) << int(p.ansi);
  }
}

TEST(Charset, AsciiStaysAndUnmappedBecomeLookAlikes) {
  for (int b = 0; b < 0x80; ++b) {
    EXPECT_EQ(OemToAnsi(static_cast<char>(b)), static_cast<char>(b));
    EXPECT_EQ(AnsiToOem(static_cast<char>(b)), static_cast<char>(b));
  }
  // Box drawing: horizontal, vertical, corner, double cross; shade.
  EXPECT_EQ(OemToAnsi('\xC4'), '-');
  EXPECT_EQ(OemToAnsi('\xB3'), '|');
  EXPECT_EQ(OemToAnsi('\xDA'), '+');
  EXPECT_EQ(OemToAnsi('\xCE'), '+');
  EXPECT_EQ(OemToAnsi('\xB1'), '#');
  // ANSI characters code page 437 lacks: euro sign, curly quote, capital A with grave.
  EXPECT_EQ(AnsiToOem('\x80'), 'E');
  EXPECT_EQ(AnsiToOem('\x93'), '"');
  EXPECT_EQ(AnsiToOem('\xC0'), 'A');
}

TEST(Charset, BufferConversionWorksInPlace) {
  char text[] = "\x84rger \x94l";
  OemToAnsiBuff(text, text, sizeof text - 1);
  EXPECT_STREQ(text, "\xE4rger \xF6l");
  AnsiToOemBuff(text, text, sizeof text - 1);
  EXPECT_STREQ(text, "\x84rger \x94l");
}

TEST(Charset, Utf8RoundTrip) {
  EXPECT_EQ(AnsiToUtf8("W\xE4hl-Pr\xE4"
                       "fix \x80"),
            "Wähl-Präfix €");
  EXPECT_EQ(Utf8ToAnsi("Wähl-Präfix €"),
            "W\xE4hl-Pr\xE4"
            "fix \x80");
  EXPECT_EQ(Utf8ToAnsi("\xE2\x82"), "??");  // cut sequence
  EXPECT_EQ(Utf8ToAnsi("日"), "?");         // outside Windows-1252
}

}  // namespace
}  // namespace korvane
