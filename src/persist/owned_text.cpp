/*
 * Makes an owned copy of a borrowed text.
 */
#include "persist/owned_text.h"

namespace korvane {

OwnedText MakeOwnedText(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  std::string_view bytes = *text;
  if (std::size_t zero = bytes.find('\0'); zero != std::string_view::npos) {
    bytes = bytes.substr(0, zero);
  }
  // Tested after the cut, so a text that starts with a zero byte is no text.
  if (bytes.empty()) return std::nullopt;
  return std::string(bytes);
}

}  // namespace korvane
