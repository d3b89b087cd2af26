// UTF-8, the encoding of the window system and of the profile files on disk: one decoder and
// one encoder for the whole program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// The code point that starts at s[i], moving i past it. A malformed sequence (a stray
// continuation byte, a lead byte without its continuation bytes, an overlong form, a surrogate
// or a value beyond U+10FFFF) gives nothing and moves i by one byte. i must be below s.size().
std::optional<uint32_t> DecodeUtf8(std::string_view s, size_t& i);

// True when the whole text is well-formed UTF-8.
bool IsValidUtf8(std::string_view s);

// Appends the UTF-8 form of a code point (at most U+10FFFF).
void AppendUtf8(std::string& out, uint32_t codePoint);

}  // namespace korvane
