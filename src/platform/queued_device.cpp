// The state the queued devices share, and the calls that need nothing else.

#include "platform/queued_device.h"

#include <utility>

namespace korvane {

int16_t QueuedDevice::GetState(DeviceBlock* dcb) {
  std::lock_guard lock(mutex_);
  *dcb = block_;
  return 0;
}

int16_t QueuedDevice::TakeError(ComStat* stat) {
  std::lock_guard lock(mutex_);
  if (stat) *stat = ComStat{};
  if (closing_) return 0;
  GatherErrorsLocked();
  const auto errors = static_cast<int16_t>(std::exchange(errors_, 0));
  ErrorsTakenLocked();
  if (stat) {
    stat->Status = HoldStatusLocked();
    stat->cbInQue = Clamp16(rx_.Size());
    stat->cbOutQue = Clamp16(OutQueuedLocked());
  }
  return errors;
}

}  // namespace korvane
