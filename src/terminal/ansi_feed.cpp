/*
 * Gathers bytes in one pending string until Flush hands them to the screen.
 */
#include "terminal/ansi_feed.h"

namespace korvane {

ByteRole AnsiFeed::Take(uint8_t received, bool shown) {
  const ByteRole role = splitter_.Take(received);
  if (shown && role != ByteRole::Dropped && role != ByteRole::Bell) {
    pending_.push_back(static_cast<char>(received));
  }
  return role;
}

void AnsiFeed::Echo(std::string_view bytes) {
  // Goes behind received bytes still waiting, so the screen gets both in order.
  pending_.append(bytes);
  Flush();
}

void AnsiFeed::Flush() {
  if (pending_.empty()) return;
  screen_.Feed(pending_);
  pending_.clear();
}

}  // namespace korvane
