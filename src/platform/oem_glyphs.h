// The glyph each byte of code page 437 (the OEM character set of the serial line) stands for,
// as a Unicode code point: the letters, the box-drawing and block characters, the Greek and
// mathematical signs of 0x80 to 0xFF, and the house of 0x7F. Bytes 0x00 to 0x7E stand for
// themselves. The screen of the ANSI display shows received text through this table, while
// the rest of the program keeps the ANSI (Windows-1252) look-alikes of charset.h.
#pragma once

#include <cstdint>
#include <string>

namespace korvane {

char32_t OemGlyph(uint8_t oem);

// Appends the UTF-8 form of the byte's glyph to `out`.
void AppendOemGlyphUtf8(uint8_t oem, std::string& out);

}  // namespace korvane
