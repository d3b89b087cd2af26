// The two 8-bit character sets of the program: OEM (code page 437) on the serial line and
// ANSI (Windows-1252) everywhere inside. Letters that exist in both map to each other; a
// character without an equivalent maps to a close look-alike (box drawing to + - |, shades to
// #, accented capitals to their base letter). Bytes 0x00 to 0x7F stay as they are.
// For the window system, ANSI text converts to and from UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

extern "C" {
// Convert n bytes from src into dst (which may be src itself).
void OemToAnsiBuff(const char* src, char* dst, uint16_t n);
void AnsiToOemBuff(const char* src, char* dst, uint16_t n);
}

namespace korvane {

char OemToAnsi(char c);
char AnsiToOem(char c);

// An ANSI byte's code point, and a code point's ANSI byte ('?' where Windows-1252 has none).
uint32_t AnsiToUnicode(uint8_t ansi);
char UnicodeToAnsi(uint32_t codePoint);

// ANSI bytes to UTF-8. The five codes Windows-1252 leaves undefined pass as the C1 controls
// of the same number.
std::string AnsiToUtf8(std::string_view ansi);
// UTF-8 to ANSI; characters outside Windows-1252 (and malformed sequences) become '?'.
std::string Utf8ToAnsi(std::string_view utf8);

}  // namespace korvane
