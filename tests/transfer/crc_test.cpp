#include "transfer/crc.h"

#include <gtest/gtest.h>

#include "transfer/xmodem_peers.h"

namespace korvane {
namespace {

using testing::Bytes;

TEST(UpdateCrc, CheckValueAndAugmentedForm) {
  Bytes digits{'1', '2', '3', '4', '5', '6', '7', '8', '9', 0, 0};
  EXPECT_EQ(UpdateCrc(0, digits.data(), digits.size()), 0x31C3);
  // Data followed by its own CRC, high byte first, leaves 0.
  digits[9] = 0x31;
  digits[10] = 0xC3;
  EXPECT_EQ(UpdateCrc(0, digits.data(), digits.size()), 0);
  // Running in pieces gives the same as running at once.
  uint16_t part = UpdateCrc(0, digits.data(), 4);
  EXPECT_EQ(UpdateCrc(part, digits.data() + 4, digits.size() - 4), 0);
}

TEST(CrcTable, IsThePolynomialTable) {
  EXPECT_EQ(CrcTable[0], 0x0000);
  EXPECT_EQ(CrcTable[1], 0x1021);
  EXPECT_EQ(CrcTable[255], 0x1EF0);
  for (int i = 0; i < 256; ++i)
    ASSERT_EQ(CrcTable[static_cast<size_t>(i)], testing::ReferenceCrc({static_cast<uint8_t>(i)}))
        << "entry " << i;
}

}  // namespace
}  // namespace korvane
