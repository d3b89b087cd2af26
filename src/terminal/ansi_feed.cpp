#include "terminal/ansi_feed.h"

namespace korvane {

void AnsiFeed::Echo(std::string_view bytes) {
  pending_.append(bytes);
  Flush();
}

void AnsiFeed::Flush() {
  if (pending_.empty()) return;
  screen_.Feed(pending_);
  pending_.clear();
}

}  // namespace korvane
