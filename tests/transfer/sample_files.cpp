/*
 * Writes and reads whole files in binary mode and makes repeatable sample content: the same length
 * and seed give the same bytes.
 */
#include "transfer/sample_files.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace korvane::testing {

void WriteWholeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ReadWholeFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> SampleBytes(size_t n, unsigned seed) {
  std::vector<uint8_t> v(n);
  uint32_t x = seed * 2654435761u + 12345u;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1664525u + 1013904223u;
    uint8_t b = static_cast<uint8_t>(x >> 24);
    // 0x1A is the padding byte a receive cuts from the end, so content ending in it could come
    // back shorter.
    v[i] = b == 0x1A ? 0x1B : b;
  }
  return v;
}

}  // namespace korvane::testing
