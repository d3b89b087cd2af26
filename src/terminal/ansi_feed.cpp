#include "terminal/ansi_feed.h"

namespace korvane {

ByteRole AnsiFeed::Take(uint8_t oem, bool shown) {
  const ByteRole role = splitter_.Take(oem);
  if (shown && role != ByteRole::Dropped && role != ByteRole::Bell) {
    pending_.push_back(static_cast<char>(oem));
  }
  return role;
}

void AnsiFeed::Echo(uint8_t oem) {
  pending_.push_back(static_cast<char>(oem));
  Flush();
}

void AnsiFeed::Flush() {
  if (pending_.empty()) return;
  screen_.Feed(pending_);
  pending_.clear();
}

}  // namespace korvane
