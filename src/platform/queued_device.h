// What the devices of the comm table that queue received bytes for the program have in common
// (the serial device and the built-in modem): the lock that guards them, the receive queue
// with the flag that is readable while it holds bytes, the device control block, the error
// bits gathered for GetCommError and the state of being closed. Each device keeps its own
// reading, writing, waiting and closing, and tells the base what only it knows: errors its
// hardware counted, the bytes it still has to send and why sending is held.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/byte_queue.h"
#include "platform/comm_device.h"
#include "platform/event_fd.h"

namespace korvane {

class QueuedDevice : public CommDevice {
 public:
  // A count of bytes as the 16-bit fields of ComStat hold it: at most 65535.
  static uint16_t Clamp16(size_t n) { return static_cast<uint16_t>(std::min<size_t>(n, 0xFFFF)); }

  // The block as last set (GetCommState).
  int16_t GetState(DeviceBlock* dcb) final;
  // Returns and clears the error bits; fills stat with the device's hold bits and the queue
  // fill levels. A device that is closing has nothing to tell: 0 and an empty stat.
  int16_t TakeError(ComStat* stat) final;
  // The receive queue's flag: readable while it holds bytes.
  int EventHandle() override { return queued_.fd(); }

 protected:
  // Throws std::system_error when the system has no descriptor to spare for the flag.
  QueuedDevice(size_t receiveQueue, const DeviceBlock& block) : rx_(receiveQueue), block_(block) {}

  // --- Called with mutex_ held ----------------------------------------------------------

  // Adds errors the device learns of only when asked (a serial driver's counters).
  virtual void GatherErrorsLocked() {}
  // The error bits have just been taken (TakeError).
  virtual void ErrorsTakenLocked() {}
  // The bytes written by the program that have not left yet.
  virtual size_t OutQueuedLocked() const = 0;
  // The CSTF_* bits of why sending waits.
  virtual uint8_t HoldStatusLocked() const { return 0; }

  // Queues received bytes for the program; what does not fit is lost and counts as CE_RXOVER.
  void QueueReceived(const uint8_t* bytes, size_t n) {
    if (rx_.Push(bytes, n) < n) errors_ |= CE_RXOVER;
  }
  // Makes the flag tell whether the receive queue holds bytes now.
  void SignalQueue() { queued_.Set(!rx_.Empty()); }
  // The flag's descriptor, for a wait of the device's own.
  int QueuedHandle() const { return queued_.fd(); }

  std::mutex mutex_;
  ByteQueue rx_;         // received, for the program
  DeviceBlock block_;    // as last set
  uint16_t errors_ = 0;  // CE_* bits since the last TakeError
  bool closing_ = false;

 private:
  LevelFlag queued_;  // readable while rx_ holds bytes
};

}  // namespace korvane
