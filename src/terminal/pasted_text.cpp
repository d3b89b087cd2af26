#include "terminal/pasted_text.h"

#include "platform/charset.h"

namespace korvane {

namespace {
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kNul = '\0';
}  // namespace

std::string PastedKeys(std::string_view utf8) {
  std::string lines;
  lines.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    if (c == kNul) continue;
    if (c == kCarriageReturn) {
      lines.push_back(kCarriageReturn);
      if (i + 1 < utf8.size() && utf8[i + 1] == kLineFeed) ++i;
    } else if (c == kLineFeed) {
      lines.push_back(kCarriageReturn);
    } else {
      lines.push_back(c);
    }
  }
  return Utf8ToAnsi(lines);
}

}  // namespace korvane
