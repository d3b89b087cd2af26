#include "transfer/port_io.h"

#include "platform/comm.h"
#include "platform/message_pump.h"
#include "transfer/control_bytes.h"
#include "transfer/transfer_result.h"

namespace korvane {

namespace {
constexpr int kAbortNaks = 4;
}  // namespace

void PumpMessages() { PumpPendingMessages(); }

void PumpWhenDue() {
  // Per thread: two transfers on two threads pace their pumps apart.
  thread_local int32_t emptyPolls = 0;
  if (++emptyPolls < kPollsPerPump) return;
  emptyPolls = 0;
  PumpMessages();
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
    // Pacing: an empty poll waits a little for input instead of spinning; a byte that
    // arrives ends the wait at once, so data is never held up. The window system gets its
    // turn here, where nothing has arrived to be answered.
    if (n == 0) {
      PumpWhenDue();
      WaitCommInput(port, kIdlePollMicroseconds);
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
    int32_t remaining = patience;
    if (CountDown(remaining) <= 0) return false;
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
