/*
 * Turns clipboard text into typed characters in two passes: the raw bytes first lose their NULs
 * and get uniform line ends, then the cleaned text is decoded into code points, which PastedKeys
 * narrows further to ANSI.
 */
#include "terminal/pasted_text.h"

#include <optional>

#include "platform/charset.h"
#include "platform/utf8.h"

namespace korvane {

namespace {
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kNul = '\0';
}  // namespace

std::string PastedKeys(std::string_view utf8) {
  std::string ansi;
  for (char32_t c : PastedCharacters(utf8)) ansi.push_back(UnicodeToAnsi(c));
  return ansi;
}

std::u32string PastedCharacters(std::string_view utf8) {
  std::string lines;
  lines.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    if (c == kNul) continue;
    if (c == kCarriageReturn) {
      lines.push_back(kCarriageReturn);
      // Takes both bytes of a pair as one line end: "a\r\n\r\nb" gives two carriage returns, not
      // four.
      if (i + 1 < utf8.size() && utf8[i + 1] == kLineFeed) ++i;
    } else if (c == kLineFeed) {
      lines.push_back(kCarriageReturn);
    } else {
      lines.push_back(c);
    }
  }
  std::u32string characters;
  characters.reserve(lines.size());
  for (size_t i = 0; i < lines.size();) {
    // The loop has no step of its own: it relies on DecodeUtf8 to move i on, for malformed bytes
    // too.
    const std::optional<uint32_t> cp = DecodeUtf8(lines, i);
    characters.push_back(cp ? static_cast<char32_t>(*cp) : U'?');
  }
  return characters;
}

}  // namespace korvane
