#include "terminal/zmodem_start_detector.h"

namespace korvane {

bool ZmodemStartDetector::Take(const uint8_t* bytes, size_t count, size_t* end) {
  for (size_t i = 0; i < count; ++i) {
    const uint8_t b = bytes[i];
    if (b == kStart[matched_]) {
      if (++matched_ == kStartLength) {
        matched_ = 0;
        if (end != nullptr) *end = i + 1;
        return true;
      }
    } else if (b == '*') {
      // "***": the last two stars may still begin the start.
      matched_ = matched_ == 2 ? 2 : 1;
    } else {
      matched_ = 0;
    }
  }
  return false;
}

}  // namespace korvane
