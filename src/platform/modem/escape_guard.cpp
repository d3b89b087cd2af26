// The "+++" guard-time rule.

#include "platform/modem/escape_guard.h"

namespace korvane {
namespace {
constexpr int kEscapeLength = 3;
constexpr uint8_t kHighestEscape = 127;
}  // namespace

void EscapeGuard::Restart(Millis now) {
  last_ = now;
  count_ = 0;
}

void EscapeGuard::Sent(uint8_t byte, uint8_t escape, uint32_t guardMs, Millis now) {
  const Millis since = now - last_;
  last_ = now;
  if (escape > kHighestEscape || byte != escape) {
    count_ = 0;
    return;
  }
  if (count_ == 0) {
    // The first one counts only after a silence of the guard time.
    if (since >= guardMs) {
      guard_ = guardMs;
      count_ = 1;
    }
    return;
  }
  if (count_ < kEscapeLength && since < static_cast<Millis>(guard_)) {
    ++count_;
    return;
  }
  // Too slow, or a fourth one: this one may start a new sequence only after a silence.
  count_ = since >= guardMs ? 1 : 0;
  guard_ = guardMs;
}

bool EscapeGuard::Complete(Millis now) {
  if (count_ != kEscapeLength || now - last_ < static_cast<Millis>(guard_)) return false;
  count_ = 0;
  return true;
}

std::optional<EscapeGuard::Millis> EscapeGuard::Deadline() const {
  if (count_ != kEscapeLength) return std::nullopt;
  return last_ + guard_;
}

}  // namespace korvane
