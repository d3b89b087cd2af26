#include "transfer/port_io.h"

#include <algorithm>
#include <chrono>

#include "platform/comm.h"
#include "platform/message_pump.h"
#include "transfer/control_bytes.h"
#include "transfer/transfer_result.h"

namespace korvane {

namespace {
constexpr int kAbortNaks = 4;
}  // namespace

void PumpMessages() { PumpPendingMessages(); }

int32_t WaitPolls(uint8_t port, int32_t polls) {
  using Clock = std::chrono::steady_clock;
  // Per thread: two transfers on two threads pace their pumps apart.
  thread_local int32_t sincePump = 0;
  if (sincePump >= kPollsPerPump) {
    sincePump = 0;
    PumpMessages();
  }
  const Clock::time_point start = Clock::now();
  int32_t used = polls;
  if (WaitCommInput(port, polls * kIdlePollMicroseconds) == 1) {
    const auto waited =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    const auto began = static_cast<int32_t>(
        std::min<int64_t>(waited / kIdlePollMicroseconds, int64_t{polls} - 1));
    used = began + 1;  // the poll in which the input came counts whole
  }
  sincePump += used;
  return used;
}

int32_t CountDown(int32_t& counter) { return --counter; }

int16_t ReadBytes(uint8_t port, uint8_t* buffer, int16_t total, PollBudget& budget) {
  int16_t count = 0;
  int32_t patience = kReadPatience;
  while (budget.Spend()) {
    int16_t n = ReadComm(port, buffer + count, static_cast<int16_t>(total - count));
    if (n < 0) return n;
    if (n > 0) {
      count = static_cast<int16_t>(count + n);
      patience = kReadPatience;
    }
    if (count >= total) return count;
    // Pacing: an empty poll waits for input instead of spinning; a byte that arrives ends the
    // wait at once, so data is never held up. The wait takes this poll and as many of the
    // following ones as its time took, never more than the patience or the budget has left.
    if (n == 0) {
      const int32_t polls = std::min({kPollsPerWait, patience, budget.Left() + 1});
      const int32_t used = WaitPolls(port, polls);
      patience -= used - 1;
      budget.Use(used - 1);
    }
    if (CountDown(patience) <= 0) return count;
  }
  return count;
}

int16_t ReadBytes(uint8_t port, uint8_t* buffer, int16_t total) {
  PollBudget budget(kBlockReadAllowance * kReadPatience);
  return ReadBytes(port, buffer, total, budget);
}

bool WriteByte(uint8_t port, uint8_t byte) { return WriteComm(port, &byte, 1) == 1; }

bool WaitForByte(int32_t patience, ByteSet awaited, uint8_t port, uint8_t& received,
                 StrayAnswer answer) {
  PollBudget budget(patience * kReadPatience);
  bool answered = false;
  for (;;) {
    uint8_t byte = 0;
    if (ReadBytes(port, &byte, 1, budget) != 1) return false;
    if (awaited.Contains(byte)) {
      received = byte;
      return true;
    }
    if (answer == StrayAnswer::EachByte || !answered) {
      if (!WriteByte(port, NAK)) return false;
      answered = true;
    }
    // The patience starts again after each stray byte, at `patience` less one: only a wait
    // with patience 1 ends at the first.
    if (patience <= 1) return false;
  }
}

int16_t SendAbort(uint8_t port) {
  for (int i = 0; i < kAbortNaks; ++i) {
    PumpMessages();
    if (!WriteByte(port, NAK)) return Code(TransferResult::AbortNotSent);
  }
  return Code(TransferResult::Stopped);
}

}  // namespace korvane
