// Files for the transfer tests: whole files written and read back, and sample contents.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvane::testing {

using Bytes = std::vector<uint8_t>;

void WriteWholeFile(const std::string& name, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadWholeFile(const std::string& name);
// Bytes that never contain 0x1A, so no padding cut can touch them; varied by seed.
std::vector<uint8_t> SampleBytes(size_t n, unsigned seed = 1);

}  // namespace korvane::testing
