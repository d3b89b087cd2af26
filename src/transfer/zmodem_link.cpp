/*
 * Sits between the port and the frame decoder. Writes loop until the port has taken every byte.
 * Reads land in one buffer that Next feeds to the decoder and Drain takes raw bytes from, so what
 * follows a decoded frame waits there for whichever is called next. A port error in Write or Fill
 * sets portFailed_, which nothing here clears, so later writes and waits end early.
 */
#include "transfer/zmodem_link.h"

#include <algorithm>
#include <thread>

#include "platform/comm.h"
#include "transfer/port_io.h"

namespace korvane::zmodem {
namespace {

using Clock = std::chrono::steady_clock;

// The most bytes one write call offers the port.
constexpr size_t kWriteStep = 4096;
// The pause before a write tries again when the port's queue was full.
constexpr auto kFullQueuePause = std::chrono::microseconds(500);
// How often streaming without a wait lets the window system in.
constexpr auto kPumpInterval = std::chrono::milliseconds(20);
constexpr int kCancelBytes = 8;

}  // namespace

void ZmodemLink::Breathe() {
  const auto now = Clock::now();
  if (now - lastPump_ < kPumpInterval) return;
  lastPump_ = now;
  line_.PumpNow();
}

bool ZmodemLink::Write(const uint8_t* bytes, size_t count) {
  // Patience runs from the last byte the port took, not from the start, so a slow port that keeps
  // taking a little does not time out.
  auto lastProgress = Clock::now();
  size_t done = 0;
  while (done < count) {
    if (line_.StopRequested() || portFailed_) return false;
    // The step also keeps the count within int16_t. If the port takes each offer whole, 10000
    // bytes go out as 4096, 4096 and 1808.
    const size_t step = std::min(count - done, kWriteStep);
    const int16_t n = WriteComm(line_.Port(), bytes + done, static_cast<int16_t>(step));
    if (n < 0) {
      portFailed_ = true;
      return false;
    }
    if (n > 0) {
      done += static_cast<size_t>(n);
      lastProgress = Clock::now();
      continue;
    }
    if (Clock::now() - lastProgress > patience_) return false;
    std::this_thread::sleep_for(kFullQueuePause);
    Breathe();
  }
  return true;
}

bool ZmodemLink::WriteHexHeader(const Header& header) {
  std::vector<uint8_t> out;
  AppendHexHeader(out, header);
  return Write(out);
}

// Overwrites the buffer from its start, so callers must have used up inPos_ to inEnd_ first.
bool ZmodemLink::Fill() {
  const int16_t n = ReadComm(line_.Port(), in_.data(), static_cast<int16_t>(in_.size()));
  if (n < 0) {
    portFailed_ = true;
    return false;
  }
  inPos_ = 0;
  inEnd_ = static_cast<size_t>(n);
  return n > 0;
}

std::optional<FrameEvent> ZmodemLink::Next(Millis timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (inPos_ < inEnd_) {
      std::optional<FrameEvent> event;
      // At most one event comes back per call, and the bytes behind it stay buffered. Without an
      // event the loop goes on to Fill, so this relies on TakeSome having taken everything by
      // then.
      inPos_ += decoder_.TakeSome(in_.data() + inPos_, inEnd_ - inPos_, event);
      if (event) return event;
    }
    if (line_.StopRequested() || portFailed_) return std::nullopt;
    if (Fill()) {
      Breathe();
      continue;
    }
    // The deadline counts only when the port had nothing to give. That is why a zero timeout still
    // works through all that has already arrived.
    if (portFailed_ || Clock::now() >= deadline) return std::nullopt;
    line_.WaitPolls(kPollsPerWait);
  }
}

std::vector<uint8_t> ZmodemLink::Drain(size_t count, Millis timeout) {
  std::vector<uint8_t> got;
  const auto deadline = Clock::now() + timeout;
  while (got.size() < count) {
    if (inPos_ < inEnd_) {
      got.push_back(in_[inPos_++]);
      continue;
    }
    if (line_.StopRequested() || portFailed_) break;
    if (Fill()) continue;
    if (portFailed_ || Clock::now() >= deadline) break;
    line_.WaitPolls(kPollsPerWait);
  }
  return got;
}

void ZmodemLink::SendCancel() {
  std::vector<uint8_t> out(kCancelBytes, CAN);
  out.insert(out.end(), kCancelBytes, BS);
  // Written even after a stop: the stop is what the other side must hear of.
  size_t done = 0;
  // A full queue would otherwise keep the loop going, as neither patience nor a stop ends it here.
  const auto deadline = Clock::now() + std::chrono::seconds(1);
  while (done < out.size() && !portFailed_ && Clock::now() < deadline) {
    const int16_t n =
        WriteComm(line_.Port(), out.data() + done, static_cast<int16_t>(out.size() - done));
    if (n < 0) break;
    done += static_cast<size_t>(n);
    if (n == 0) std::this_thread::sleep_for(kFullQueuePause);
  }
}

}  // namespace korvane::zmodem
