/*
 * Converts a file's name, size and time to the padded data of a YMODEM block 0 and back. Both
 * directions rely on the same text layout, so a change to one needs the matching change to the
 * other. NumberAt moves a shared position through the fields, which is why the size has to be read
 * before the time.
 */
#include "transfer/ymodem_header.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace korvane {
namespace {

constexpr size_t kSmallBlock = 128;
constexpr size_t kLargeBlock = 1024;
constexpr int kOctal = 8;
constexpr int kDecimal = 10;
// More digits than an int64_t holds in either base are no number.
constexpr size_t kMaxDigits = 18;

// The number in `digits` of the given base, from `pos` on (after blanks); -1 when none is there.
int64_t NumberAt(const std::string& text, size_t& pos, int base) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
  const size_t start = pos;
  int64_t value = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] < '0' + base) {
    // Tested before the digit is added, so value stays below 10^18 and the multiplication cannot
    // overflow. Leading zeros count as digits too.
    if (pos - start >= kMaxDigits) return -1;
    value = value * base + (text[pos] - '0');
    ++pos;
  }
  return pos == start ? -1 : value;
}

}  // namespace

std::vector<uint8_t> BuildYmodemHeader(const YmodemHeader& header) {
  std::string text = header.name;
  text.push_back('\0');
  if (!header.name.empty()) {
    text += std::to_string(header.size < 0 ? 0 : header.size);
    if (header.modified > 0) {
      char octal[24];
      std::snprintf(octal, sizeof octal, " %llo", static_cast<unsigned long long>(header.modified));
      text += octal;
    }
  }
  const size_t blockSize = text.size() <= kSmallBlock ? kSmallBlock : kLargeBlock;
  std::vector<uint8_t> data(blockSize, 0);
  std::memcpy(data.data(), text.data(), std::min(text.size(), blockSize - 1));
  return data;
}

std::optional<YmodemHeader> ParseYmodemHeader(const uint8_t* data, size_t size) {
  const auto* begin = reinterpret_cast<const char*>(data);
  const char* nul = static_cast<const char*>(std::memchr(begin, '\0', size));
  if (nul == nullptr) return std::nullopt;
  YmodemHeader header;
  header.name.assign(begin, nul);
  if (header.name.empty()) return header;
  // Without a second NUL the fields run to the end of the data; with nothing after the name they
  // are empty and the size stays -1.
  const char* fieldsEnd = static_cast<const char*>(
      std::memchr(nul + 1, '\0', size - static_cast<size_t>(nul + 1 - begin)));
  const std::string fields(nul + 1, fieldsEnd != nullptr ? fieldsEnd : begin + size);
  size_t pos = 0;
  header.size = NumberAt(fields, pos, kDecimal);
  // The time counts only when a size was read and a space follows it directly: "1024 17" gives
  // size 1024 and time 15, as 17 is octal.
  if (header.size >= 0 && pos < fields.size() && fields[pos] == ' ') {
    const int64_t modified = NumberAt(fields, pos, kOctal);
    header.modified = modified > 0 ? modified : 0;
  }
  return header;
}

}  // namespace korvane
