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

// The replacement character, shown for what is not well-formed UTF-8.
inline constexpr uint32_t kReplacementCharacter = 0xFFFD;

// Decodes a stream of UTF-8 that arrives byte by byte and may be split anywhere (a line's
// received bytes). Every byte gives at most two characters: a malformed sequence becomes one
// replacement character for each maximal part of it (as the Unicode standard recommends), and
// the byte that showed it to be malformed starts afresh. Nothing but its state is kept.
class Utf8StreamDecoder {
 public:
  // The characters the byte completes, 0, 1 or 2 of them, in `out`; their count.
  int Take(uint8_t byte, uint32_t (&out)[2]);
  // Whether a sequence has begun and not yet ended.
  bool Pending() const { return needed_ != 0; }
  // Ends a sequence under way (the stream stops or leaves UTF-8): true, with the replacement
  // character it becomes, when one was under way.
  bool Finish(uint32_t& out);

 private:
  uint32_t code_point_ = 0;
  int needed_ = 0;  // continuation bytes still to come
  // The range the next continuation byte must lie in (narrower after some lead bytes).
  uint8_t lower_ = 0x80;
  uint8_t upper_ = 0xBF;
};

}  // namespace korvane
