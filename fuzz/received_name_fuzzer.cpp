// The name and block 0 a remote YMODEM sender gives: block 0 parsed as it arrives, and the name
// in it (or the whole input) made into the name a received file is stored under. Checked
// beside the sanitizers: the stored name is one plain, non-empty name of valid UTF-8 without
// control characters, at most kMaxNameBytes long, that neither starts with "-" or "." nor is
// "." or ".."; a numbered name of it keeps those rules but the length.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "transfer/received_name.h"
#include "transfer/ymodem_header.h"

namespace {

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

bool ValidUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t n = b < 0x80             ? 1
               : (b & 0xE0) == 0xC0 ? 2
               : (b & 0xF0) == 0xE0 ? 3
               : (b & 0xF8) == 0xF0 ? 4
                                    : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

void CheckStored(const std::string& name, bool lengthChecked) {
  Check(!name.empty() && name != "." && name != "..");
  Check(name.front() != '-' && name.front() != '.');
  Check(name.find('/') == std::string::npos && name.find('\\') == std::string::npos);
  for (char c : name) Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
  Check(ValidUtf8(name));
  if (lengthChecked) Check(name.size() <= korvane::kMaxNameBytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string stored = korvane::SafeReceivedName(input);
  CheckStored(stored, true);
  CheckStored(korvane::NumberedName(stored, 7), false);
  if (const auto header = korvane::ParseYmodemHeader(data, size)) {
    Check(header->name.size() < size);
    Check(header->size >= -1 && header->modified >= 0);
    CheckStored(korvane::SafeReceivedName(header->name), true);
  }
  return 0;
}
