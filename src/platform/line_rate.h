// The rate a device control block's 16-bit BaudRate field stands for, in bits per second, and
// the field a rate is held in: the value itself up to the codes, 115200 by its code
// DCB_RATE_115200, and every other rate as DCB_RATE_OTHER, the rate then set and read apart
// (SetCommRate, GetCommRate).
#pragma once

#include <cstdint>

#include "platform/comm.h"

namespace korvane {

constexpr uint32_t kBitsPerSecond115200 = 115200;
// The highest rate a port takes.
constexpr uint32_t kMaxLineRate = 4000000;
// A field value at or above this is a code, not a rate (its high byte is 0xFF).
constexpr uint32_t kFirstRateCode = 0xFF00;

// The rate the field stands for; 0 for DCB_RATE_OTHER and the other codes, which hold none.
constexpr uint32_t BitsPerSecond(uint16_t baudRate) {
  if (baudRate == DCB_RATE_115200) return kBitsPerSecond115200;
  return baudRate < kFirstRateCode ? baudRate : 0;
}

// The field for a rate: the rate, DCB_RATE_115200, or DCB_RATE_OTHER when it fits neither.
constexpr uint16_t RateField(uint32_t bitsPerSecond) {
  if (bitsPerSecond == kBitsPerSecond115200) return DCB_RATE_115200;
  return bitsPerSecond < kFirstRateCode ? static_cast<uint16_t>(bitsPerSecond)
                                        : uint16_t{DCB_RATE_OTHER};
}

}  // namespace korvane
