// The escape rule of a Hayes modem online: three escape characters ("+++"), with at least the
// guard time of silence before the first and after the third and less than the guard time
// between them, take the modem back to command mode. The characters themselves go to the
// remote side like any others. Times are milliseconds of a clock the caller reads, so the rule
// runs against a clock a test moves by hand.
#pragma once

#include <cstdint>
#include <optional>

namespace korvane {

class EscapeGuard {
 public:
  using Millis = int64_t;

  // Starts counting afresh at `now` (going online counts as the last byte sent).
  void Restart(Millis now);

  // Notes a byte the terminal sent at `now`, with the escape character and the guard time in
  // force. An escape character above 127 turns the rule off.
  void Sent(uint8_t byte, uint8_t escape, uint32_t guardMs, Millis now);

  // True when the escape is complete at `now` (the guard time has passed since the third
  // escape character without another byte); the rule then starts afresh.
  bool Complete(Millis now);

  // When the escape pending now completes, if no byte follows.
  std::optional<Millis> Deadline() const;

 private:
  Millis last_ = 0;     // when the last byte was sent
  int count_ = 0;       // escape characters in a row that still count
  uint32_t guard_ = 0;  // the guard time of the sequence under way
};

}  // namespace korvane
