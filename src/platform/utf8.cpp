#include "platform/utf8.h"

namespace korvane {

namespace {
constexpr uint32_t kLastCodePoint = 0x10FFFF;
constexpr uint32_t kFirstSurrogate = 0xD800;
constexpr uint32_t kLastSurrogate = 0xDFFF;
// The smallest code point each length may carry; anything smaller is an overlong form.
constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
}  // namespace

std::optional<uint32_t> DecodeUtf8(std::string_view s, size_t& i) {
  const auto lead = static_cast<uint8_t>(s[i]);
  size_t extra;
  uint32_t cp;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    ++i;
    return std::nullopt;
  }
  if (i + extra >= s.size()) {
    ++i;
    return std::nullopt;
  }
  for (size_t k = 1; k <= extra; ++k) {
    const auto next = static_cast<uint8_t>(s[i + k]);
    if ((next & 0xC0) != 0x80) {
      ++i;
      return std::nullopt;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  if (cp < kSmallest[extra] || cp > kLastCodePoint ||
      (cp >= kFirstSurrogate && cp <= kLastSurrogate)) {
    ++i;
    return std::nullopt;
  }
  i += extra + 1;
  return cp;
}

bool IsValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    if (!DecodeUtf8(s, i)) return false;
  }
  return true;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

namespace {
constexpr uint8_t kContinuationLow = 0x80;
constexpr uint8_t kContinuationHigh = 0xBF;
}  // namespace

int Utf8StreamDecoder::Take(uint8_t b, uint32_t (&out)[2]) {
  int count = 0;
  if (needed_ != 0) {
    if (b >= lower_ && b <= upper_) {
      lower_ = kContinuationLow;
      upper_ = kContinuationHigh;
      code_point_ = (code_point_ << 6) | (b & 0x3F);
      if (--needed_ == 0) out[count++] = code_point_;
      return count;
    }
    // The sequence ends before its time; the byte starts afresh.
    out[count++] = kReplacementCharacter;
    needed_ = 0;
    lower_ = kContinuationLow;
    upper_ = kContinuationHigh;
  }
  if (b < 0x80) {
    out[count++] = b;
  } else if (b >= 0xC2 && b <= 0xDF) {
    needed_ = 1;
    code_point_ = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    // No overlong forms (E0 needs A0 on) and no surrogates (ED only up to 9F).
    if (b == 0xE0) lower_ = 0xA0;
    if (b == 0xED) upper_ = 0x9F;
    needed_ = 2;
    code_point_ = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    // No overlong forms (F0 needs 90 on) and nothing beyond U+10FFFF (F4 only up to 8F).
    if (b == 0xF0) lower_ = 0x90;
    if (b == 0xF4) upper_ = 0x8F;
    needed_ = 3;
    code_point_ = b & 0x07;
  } else {
    out[count++] = kReplacementCharacter;  // a stray continuation byte, C0, C1 or F5 on
  }
  return count;
}

bool Utf8StreamDecoder::Finish(uint32_t& out) {
  if (needed_ == 0) return false;
  needed_ = 0;
  lower_ = kContinuationLow;
  upper_ = kContinuationHigh;
  out = kReplacementCharacter;
  return true;
}

}  // namespace korvane
