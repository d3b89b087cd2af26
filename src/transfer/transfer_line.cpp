/*
 * Counts waits for input in polls and, between them, runs the event pump and the stop query; both
 * methods share the pump counter and a stop flag that is never cleared.
 */
#include "transfer/transfer_line.h"

#include <algorithm>
#include <chrono>

#include "platform/comm.h"
#include "transfer/port_io.h"

namespace korvane {

int32_t TransferLine::WaitPolls(int32_t polls) {
  using Clock = std::chrono::steady_clock;
  if (stopped_) return 0;
  if (sincePump_ >= kPollsPerPump) {
    sincePump_ = 0;
    PumpMessages();
    if (stopQuery_ && stopQuery_()) {
      stopped_ = true;
      return 0;
    }
  }
  const Clock::time_point start = Clock::now();
  int32_t used = polls;
  if (WaitCommInput(port_, polls * kIdlePollMicroseconds) == 1) {
    const auto waited =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    // Whole polls gone by, held at polls - 1: input after 2.5 polls' time gives 2 and uses 3, and
    // late input never uses more than polls.
    const auto began =
        static_cast<int32_t>(std::min<int64_t>(waited / kIdlePollMicroseconds, int64_t{polls} - 1));
    used = began + 1;  // the poll in which the input came counts whole
  }
  sincePump_ += used;
  return used;
}

bool TransferLine::PumpNow() {
  if (stopped_) return false;
  sincePump_ = 0;
  PumpMessages();
  if (stopQuery_ != nullptr && stopQuery_()) stopped_ = true;
  return !stopped_;
}

}  // namespace korvane
