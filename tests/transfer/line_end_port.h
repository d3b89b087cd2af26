// A comm port standing in front of a real one (opened with OpenComm) for the line tests. It
// forwards every call, and adds two things a test needs on a pseudo-terminal line: a hang-up
// (once the peer program has gone, reads fail, as on a line that dropped its carrier, so the
// library does not sit out its full time-outs), and optionally shorter waits for empty polls,
// which shorten the library's time-outs in the same proportion.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/comm_device.h"

namespace korvane::testing {

class LineEndPort final : public CommDevice {
 public:
  LineEndPort(int16_t inner, int32_t waitDivisor) : inner_(inner), divisor_(waitDivisor) {}

  void HangUp() { hungUp_ = true; }

  int16_t Read(uint8_t* buf, int16_t n) override {
    return hungUp_ ? int16_t{-1} : ReadComm(inner_, buf, n);
  }
  int16_t Write(const uint8_t* buf, int16_t n) override {
    return hungUp_ ? int16_t{0} : WriteComm(inner_, buf, n);
  }
  int16_t TakeError(ComStat* stat) override { return GetCommError(inner_, stat); }
  int16_t GetState(DeviceBlock* dcb) override { return GetCommState(inner_, dcb); }
  int16_t SetState(const DeviceBlock& dcb) override {
    DeviceBlock inner = dcb;
    inner.Id = static_cast<uint8_t>(inner_);
    return SetCommState(&inner);
  }
  int32_t Escape(int16_t fn) override { return EscapeCommFunction(inner_, fn); }
  bool WaitForInput(int32_t microseconds) override {
    return !hungUp_ && WaitCommInput(inner_, microseconds / divisor_) == 1;
  }

 private:
  int16_t inner_;
  int32_t divisor_;
  std::atomic<bool> hungUp_{false};
};

}  // namespace korvane::testing
