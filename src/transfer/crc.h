// CRC-16 of XMODEM (polynomial 0x1021, start 0, no reflection, no final XOR) in its augmented
// table-driven form: run over data and two zero bytes it gives the data's CRC; run over data
// and its CRC (high byte first) it gives 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace korvane {

// table[i] is the CRC register after shifting the byte i through the polynomial 0x1021.
extern const std::array<uint16_t, 256> CrcTable;

// For each byte b: crc := ((crc << 8) | b) ^ CrcTable[crc >> 8], in 16 bits, from `start`.
uint16_t UpdateCrc(uint16_t start, const uint8_t* bytes, size_t count);

}  // namespace korvane
