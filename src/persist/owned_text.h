// The texts that stored records own: 8-bit ANSI bytes, never empty. A record keeps a missing
// and an empty text alike, as no text (std::nullopt); a text ends at its first zero byte, as it
// would in a zero-terminated buffer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvane {

using OwnedText = std::optional<std::string>;

// The text as a record keeps it: cut at the first zero byte, empty = no text.
OwnedText MakeOwnedText(std::optional<std::string_view> text);

// The length of a text, 0 for no text.
inline std::size_t TextLength(const OwnedText& text) {
  return text ? text->size() : 0;
}

}  // namespace korvane
