// The character set of the serial line: code page 437 (OEM), as the bulletin boards send it, or
// UTF-8, as Linux hosts do. The line carries it both ways: the display decodes what arrives in
// it, and typed text goes out in it. Inside, the program keeps its own 8-bit set (ANSI) as ever:
// the line display, the capture file and the scripts get the received text in ANSI either way
// ('?' for a character ANSI has no place for).
#pragma once

#include <cstdint>
#include <string>

#include "platform/charset.h"
#include "platform/utf8.h"

namespace korvane {

enum class LineCharset : uint8_t { Oem, Utf8 };

// The bytes a typed ANSI character goes out as on a line of `charset`.
inline std::string LineBytesOfAnsi(char ansi, LineCharset charset) {
  if (charset == LineCharset::Oem) return std::string(1, AnsiToOem(ansi));
  std::string utf8;
  AppendUtf8(utf8, AnsiToUnicode(static_cast<uint8_t>(ansi)));
  return utf8;
}

}  // namespace korvane
