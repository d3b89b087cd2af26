// One cell of the ANSI display as it is to be drawn: its glyph and its two colours, resolved
// from the emulation's attributes (bold brightens the foreground, blink the background,
// reverse swaps them), whether it is underlined, and how many cells its glyph takes: a wide
// character (East Asian) takes its own cell and the next, which holds no glyph of its own.
#pragma once

#include <cstdint>

namespace korvane {

// A colour as 0xRRGGBB.
using Rgb = uint32_t;

struct AnsiCell {
  char32_t glyph = U' ';
  Rgb foreground = 0;
  Rgb background = 0;
  bool underline = false;
  // 1; 2 for a wide character; 0 for the cell a wide character on its left covers.
  uint8_t width = 1;
  friend bool operator==(const AnsiCell&, const AnsiCell&) = default;
};

// The sixteen colours of the ANSI display, in the order of their SGR numbers (30-37, then the
// bright ones), as the colour graphics adapters of the bulletin-board era showed them.
inline constexpr Rgb kAnsiPalette[16] = {
    0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF,
};
// The colour numbers of the default foreground and background, and the step from a colour to
// its bright form.
inline constexpr int kDefaultForeground = 7;
inline constexpr int kDefaultBackground = 0;
inline constexpr int kBrightStep = 8;

// How a row of the screen is drawn: as it is, its cells twice as wide (ESC # 6), or twice as wide
// and high, the row holding the top or the bottom half of its glyphs (ESC # 3, ESC # 4). A row
// of double width has half as many cells.
enum class LineSize : uint8_t { Single, DoubleWidth, DoubleTop, DoubleBottom };

}  // namespace korvane
