#include "transfer/received_name.h"

#include <cstdint>

namespace korvane {
namespace {

constexpr char kReplacement = '_';
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;

// The length of the well-formed UTF-8 character at the start of `s`, 0 when there is none
// (a stray continuation byte, a cut or overlong sequence, a surrogate, beyond U+10FFFF).
size_t Utf8CharLength(std::string_view s) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return 1;
  size_t length = 0;
  uint32_t code = 0;
  uint32_t least = 0;
  if ((b0 & 0xE0) == 0xC0) {
    length = 2;
    code = b0 & 0x1Fu;
    least = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3;
    code = b0 & 0x0Fu;
    least = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4;
    code = b0 & 0x07u;
    least = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return 0;
    code = (code << 6) | (b & 0x3Fu);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

std::string_view LastComponent(std::string_view sent) {
  const size_t slash = sent.find_last_of("/\\");
  return slash == std::string_view::npos ? sent : sent.substr(slash + 1);
}

}  // namespace

std::string SafeReceivedName(std::string_view sent) {
  // A name may come with the NUL that ends it on the line; nothing after it counts.
  sent = sent.substr(0, sent.find('\0'));
  const std::string_view last = LastComponent(sent);
  if (last.empty() || last == "." || last == "..") return kFallbackName;
  std::string safe;
  safe.reserve(last.size());
  size_t i = 0;
  while (i < last.size() && safe.size() < kMaxNameBytes) {
    const auto b = static_cast<unsigned char>(last[i]);
    if (b < kFirstPrintable || b == kDelete) {
      safe += kReplacement;
      ++i;
      continue;
    }
    const size_t length = Utf8CharLength(last.substr(i));
    if (length == 0) {
      safe += kReplacement;
      ++i;
      continue;
    }
    if (safe.size() + length > kMaxNameBytes) break;
    safe.append(last.substr(i, length));
    i += length;
  }
  if (safe.front() == '-' || safe.front() == '.') safe.front() = kReplacement;
  return safe;
}

std::string NumberedName(const std::string& name, int n) {
  const std::string number = " (" + std::to_string(n) + ")";
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return name + number;
  return name.substr(0, dot) + number + name.substr(dot);
}

}  // namespace korvane
