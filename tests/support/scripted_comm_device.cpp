#include "support/scripted_comm_device.h"

#include <algorithm>

namespace korvane::testing {

namespace {
// The transmit queue every port is opened with.
constexpr int kTransmitQueue = 5000;
}  // namespace

int16_t ScriptedCommDevice::Read(uint8_t* buf, int16_t n) {
  ++script_->readCalls;
  if (script_->reads.empty() || n <= 0) return 0;
  Chunk& chunk = script_->reads.front();
  const size_t taken = std::min(chunk.bytes.size(), static_cast<size_t>(n));
  std::copy_n(chunk.bytes.begin(), taken, buf);
  const std::optional<int16_t> count = chunk.count;
  chunk.bytes.erase(0, taken);
  if (chunk.bytes.empty() || count) script_->reads.pop_front();
  return count ? *count : static_cast<int16_t>(taken);
}

int16_t ScriptedCommDevice::Write(const uint8_t* buf, int16_t n) {
  const int16_t taken = std::min<int16_t>(n, static_cast<int16_t>(script_->transmitRoom));
  if (taken <= 0) return 0;
  script_->written.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(taken));
  return taken;
}

int16_t ScriptedCommDevice::TakeError(ComStat* stat) {
  ++script_->errorCalls;
  if (stat != nullptr) {
    *stat = ComStat{};
    stat->cbInQue =
        script_->reads.empty() ? 0 : static_cast<uint16_t>(script_->reads.front().bytes.size());
    stat->cbOutQue =
        static_cast<uint16_t>(kTransmitQueue - std::min(kTransmitQueue, +script_->transmitRoom));
  }
  if (script_->errors.empty()) return 0;
  const int16_t error = script_->errors.front();
  script_->errors.pop_front();
  return error;
}

int16_t ScriptedCommDevice::GetState(DeviceBlock* dcb) {
  *dcb = script_->state;
  return 0;
}

int16_t ScriptedCommDevice::SetState(const DeviceBlock& dcb) {
  if (script_->setStateResult != 0) return script_->setStateResult;
  script_->applied.push_back(dcb);
  script_->state = dcb;
  return 0;
}

int32_t ScriptedCommDevice::Escape(int16_t fn) {
  script_->escapes.push_back(fn);
  if (script_->onEscape) script_->onEscape(fn);
  return 0;
}

bool ScriptedCommDevice::WaitForInput(int32_t) {
  return !script_->reads.empty();
}

}  // namespace korvane::testing
