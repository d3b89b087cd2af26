// The terminal's automatic ZMODEM receive: while it is on ([Übertragung] ZModem-Automatisch=J),
// the bytes the terminal takes from the port are watched for a sender's start
// (zmodem_start_detector.h). Once one is complete the start is pending: the terminal shows
// what came before it, drops the rest of that read (the receive answers the sender's request
// again, so those bytes need not be handed over) and takes nothing more from the port, so
// that a second start cannot be seen before the first is handled; the window then asks for
// the pending start with TakeStart, which answers true once per start and lets the terminal
// read again, and runs the receive through the program's own command.
#pragma once

#include <cstddef>
#include <cstdint>

#include "terminal/zmodem_start_detector.h"

namespace korvane {

class ZmodemAutoStart {
 public:
  // On (the default) or off; off forgets a partial or pending start.
  void SetEnabled(bool on);
  bool Enabled() const { return enabled_; }

  // Received bytes as the terminal takes them; the count of them to show: all of them, or
  // those before a start that completes in them (that start is pending then).
  size_t Take(const uint8_t* bytes, size_t count);

  // Whether a start waits for TakeStart: the terminal leaves the port alone meanwhile.
  bool Pending() const { return pending_; }
  // True once for a pending start, which is handled now; false when none is pending.
  bool TakeStart();

  // Forgets a partial or pending start (the port closed).
  void Reset();

 private:
  ZmodemStartDetector detector_;
  bool enabled_ = true;
  bool pending_ = false;
};

}  // namespace korvane
