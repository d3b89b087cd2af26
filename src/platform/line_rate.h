// The rate a device control block's 16-bit BaudRate field stands for, in bits per second: the
// value itself, or 115200 for the code DCB_RATE_115200 that takes its place in the field.
#pragma once

#include <cstdint>

#include "platform/comm.h"

namespace korvane {

constexpr uint32_t kBitsPerSecond115200 = 115200;

constexpr uint32_t BitsPerSecond(uint16_t baudRate) {
  return baudRate == DCB_RATE_115200 ? kBitsPerSecond115200 : baudRate;
}

}  // namespace korvane
