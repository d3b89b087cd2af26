// A scripted serial port for the engine tests. The engine reads what the test (or a peer
// reacting to the engine's writes) has queued; every write call is recorded as one chunk.
// WaitForInput returns at once, so the engine's 20000-poll time-outs pass in milliseconds.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "platform/comm_device.h"

namespace korvane::testing {

using Bytes = std::vector<uint8_t>;

class FakePort final : public CommDevice {
 public:
  // Called after each write call with the bytes of that call.
  std::function<void(const Bytes& chunk)> onWrite;

  void Queue(const Bytes& bytes) { incoming_.insert(incoming_.end(), bytes.begin(), bytes.end()); }
  void Queue(uint8_t byte) { incoming_.push_back(byte); }

  // Every write call, in order, and all written bytes in one row.
  const std::vector<Bytes>& Chunks() const { return chunks_; }
  Bytes Written() const;
  // How many written bytes equal b.
  int CountWritten(uint8_t b) const;

  // Reads give a port error (-1); writes are not accepted (0).
  bool failReads = false;
  bool failWrites = false;
  int emptyReads = 0;

  int16_t Read(uint8_t* buf, int16_t n) override;
  int16_t Write(const uint8_t* buf, int16_t n) override;
  int16_t TakeError(ComStat*) override { return 0; }
  int16_t GetState(DeviceBlock*) override { return 0; }
  int16_t SetState(const DeviceBlock&) override { return 0; }
  int32_t Escape(int16_t) override { return 0; }
  bool WaitForInput(int32_t) override { return !incoming_.empty(); }

 private:
  std::deque<uint8_t> incoming_;
  std::vector<Bytes> chunks_;
};

// Attaches a FakePort to the comm table for the life of the object.
class AttachedFakePort {
 public:
  AttachedFakePort();
  ~AttachedFakePort();
  AttachedFakePort(const AttachedFakePort&) = delete;
  AttachedFakePort& operator=(const AttachedFakePort&) = delete;

  FakePort& port() { return *port_; }
  uint8_t id() const { return id_; }

 private:
  FakePort* port_;
  uint8_t id_;
};

}  // namespace korvane::testing
