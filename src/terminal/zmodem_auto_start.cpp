#include "terminal/zmodem_auto_start.h"

namespace korvane {

void ZmodemAutoStart::SetEnabled(bool on) {
  enabled_ = on;
  if (!on) Reset();
}

size_t ZmodemAutoStart::Take(const uint8_t* bytes, size_t count) {
  if (!enabled_ || pending_) return count;
  size_t end = 0;
  if (!detector_.Take(bytes, count, &end)) return count;
  pending_ = true;
  // The start's bytes may have begun in an earlier read, which has been shown.
  const size_t length = ZmodemStartDetector::kStartLength;
  return end >= length ? end - length : 0;
}

bool ZmodemAutoStart::TakeStart() {
  const bool was = pending_;
  pending_ = false;
  return was;
}

void ZmodemAutoStart::Reset() {
  detector_.Reset();
  pending_ = false;
}

}  // namespace korvane
