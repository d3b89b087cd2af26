/*
 * Fills the CRC table at compile time and runs bytes through it with one lookup each.
 */
#include "transfer/crc.h"

namespace korvane {
namespace {

constexpr std::array<uint16_t, 256> MakeCrcTable() {
  std::array<uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned crc = i << 8;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
    // The cast drops the bits above 16: i = 1 ends as 0x11021 and is stored as 0x1021.
    table[i] = static_cast<uint16_t>(crc);
  }
  return table;
}

}  // namespace

constinit const std::array<uint16_t, 256> CrcTable = MakeCrcTable();

uint16_t UpdateCrc(uint16_t start, const uint8_t* bytes, size_t count) {
  uint16_t crc = start;
  for (size_t i = 0; i < count; ++i)
    crc = static_cast<uint16_t>(((crc << 8) | bytes[i]) ^ CrcTable[crc >> 8]);
  return crc;
}

}  // namespace korvane
