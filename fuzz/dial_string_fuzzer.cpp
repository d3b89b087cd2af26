// The dial text of an ATD command, as a remote-controlled script or a typed number gives it:
// the parser must take any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/dial_string.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string dial = korvane::DialText(text);
  (void)korvane::NumberKey(dial);
  (void)korvane::ParseAddress(dial);
  return 0;
}
