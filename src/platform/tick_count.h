// The millisecond tick count of the host: a steady clock read as 32 bits that wrap.
#pragma once

#include <cstdint>

extern "C" {
// Milliseconds since an arbitrary start, 32 bits, wrapping.
uint32_t GetTickCount(void);
}
