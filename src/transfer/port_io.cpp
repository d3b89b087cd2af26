#include "transfer/port_io.h"

#include <algorithm>

#include "platform/comm.h"
#include "platform/message_pump.h"
#include "transfer/control_bytes.h"
#include "transfer/transfer_result.h"

namespace korvane {

namespace {
constexpr int kAbortNaks = 4;
}  // namespace

void PumpMessages() {
  PumpPendingMessages();
}

int32_t CountDown(int32_t& counter) {
  return --counter;
}

int16_t ReadBytes(TransferLine& line, uint8_t* buffer, int16_t total, PollBudget& budget) {
  int16_t count = 0;
  int32_t patience = kReadPatience;
  while (!line.StopRequested() && budget.Spend()) {
    int16_t n = ReadComm(line.Port(), buffer + count, static_cast<int16_t>(total - count));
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
      const int32_t used = line.WaitPolls(polls);
      if (line.StopRequested()) return count;
      patience -= used - 1;
      budget.Use(used - 1);
    }
    if (CountDown(patience) <= 0) return count;
  }
  return count;
}

int16_t ReadBytes(TransferLine& line, uint8_t* buffer, int16_t total) {
  PollBudget budget(kBlockReadAllowance * kReadPatience);
  return ReadBytes(line, buffer, total, budget);
}

bool WriteByte(uint8_t port, uint8_t byte) {
  return WriteComm(port, &byte, 1) == 1;
}

bool WaitForByte(int32_t patience, ByteSet awaited, TransferLine& line, uint8_t& received,
                 StrayAnswer answer) {
  PollBudget budget(patience * kReadPatience);
  return WaitForByte(budget, patience, awaited, line, received, answer);
}

bool WaitForByte(PollBudget& budget, int32_t patience, ByteSet awaited, TransferLine& line,
                 uint8_t& received, StrayAnswer answer) {
  bool answered = false;
  for (;;) {
    uint8_t byte = 0;
    if (ReadBytes(line, &byte, 1, budget) != 1 || line.StopRequested()) return false;
    if (awaited.Contains(byte)) {
      received = byte;
      return true;
    }
    if (answer == StrayAnswer::Ignore) continue;
    if (!answered) {
      if (!WriteByte(line.Port(), NAK)) return false;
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
