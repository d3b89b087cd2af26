/*
 * Reads and writes the text fields of a ZMODEM file offer. The fields have no labels and are known
 * by their order alone, so parsing stops at the first one it cannot read and formatting stops at
 * the first one not given. ReadNumber advances one position through the text, and Fit narrows its
 * 64-bit result to the field's type.
 */
#include "transfer/zmodem_file_info.h"

#include <algorithm>
#include <limits>

namespace korvane::zmodem {
namespace {

// Reads one unsigned number in `base` from text[pos], after spaces; nothing when there is no
// digit or the number does not fit 64 bits.
std::optional<uint64_t> ReadNumber(const std::string& text, size_t& pos, unsigned base) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
  uint64_t value = 0;
  size_t digits = 0;
  for (; pos < text.size(); ++pos, ++digits) {
    const char c = text[pos];
    if (c < '0' || c >= static_cast<char>('0' + base)) break;
    const auto digit = static_cast<unsigned>(c - '0');
    // Checks for overflow before it can happen: in decimal, 1844674407370955161 may still take the
    // digit 5, which gives the largest uint64_t, but not 6.
    if (value > (std::numeric_limits<uint64_t>::max() - digit) / base) return std::nullopt;
    value = value * base + digit;
  }
  if (digits == 0) return std::nullopt;
  return value;
}

// A number too large for T becomes nothing instead of wrapping to a wrong value.
template <typename T>
std::optional<T> Fit(std::optional<uint64_t> value) {
  if (!value || *value > static_cast<uint64_t>(std::numeric_limits<T>::max())) return std::nullopt;
  return static_cast<T>(*value);
}

std::string Octal(uint64_t value) {
  std::string digits;
  // The lowest digit comes first and later ones go in front: 64 gives "0", "00", then "100". The
  // loop runs at least once, so zero gives "0".
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + (value & 7)));
    value >>= 3;
  } while (value != 0);
  return digits;
}

}  // namespace

std::optional<FileInfo> ParseFileInfo(const uint8_t* data, size_t count) {
  const uint8_t* end = data + count;
  const uint8_t* nul = std::find(data, end, 0);
  if (nul == end) return std::nullopt;
  FileInfo info;
  info.name.assign(data, nul);
  const uint8_t* fieldsEnd = std::find(nul + 1, end, 0);
  const std::string fields(nul + 1, fieldsEnd);
  size_t pos = 0;
  info.size = ReadNumber(fields, pos, 10);
  // Fields read before the stop are kept, so a bad time still leaves the size usable.
  if (!info.size) return info;
  info.modified = Fit<int64_t>(ReadNumber(fields, pos, 8));
  if (!info.modified) return info;
  info.mode = Fit<uint32_t>(ReadNumber(fields, pos, 8));
  if (!info.mode) return info;
  if (!ReadNumber(fields, pos, 8)) return info;  // the serial number, of no use here
  info.filesLeft = Fit<uint32_t>(ReadNumber(fields, pos, 10));
  if (!info.filesLeft) return info;
  info.bytesLeft = ReadNumber(fields, pos, 10);
  return info;
}

std::vector<uint8_t> FormatFileInfo(const FileInfo& info) {
  std::string text = info.name;
  text.push_back('\0');
  // The nesting keeps positions right: a mode written without a time before it would be read as
  // the time.
  if (info.size) {
    text += std::to_string(*info.size);
    if (info.modified) {
      text += ' ' + Octal(static_cast<uint64_t>(std::max<int64_t>(*info.modified, 0)));
      if (info.mode) {
        text += ' ' + Octal(*info.mode) + " 0";
        if (info.filesLeft) {
          text += ' ' + std::to_string(*info.filesLeft);
          if (info.bytesLeft) text += ' ' + std::to_string(*info.bytesLeft);
        }
      }
    }
  }
  text.push_back('\0');
  return {text.begin(), text.end()};
}

}  // namespace korvane::zmodem
