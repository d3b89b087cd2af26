// A comm device that plays a script: each Read hands out the next scripted chunk (a chunk
// may carry a count of its own, such as a negative one for a failed read), each TakeError
// the next scripted error bits (0 once they run out). Writes, applied device blocks and
// escape functions are recorded, and so is every terminal the device is told of. The record lives
// in a shared Script object, so the test still sees it after CloseComm has destroyed the device.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/comm_device.h"

namespace korvane::testing {

class ScriptedCommDevice final : public CommDevice {
 public:
  struct Chunk {
    std::string bytes;
    std::optional<int16_t> count;  // what Read returns instead of the bytes handed out
  };

  // A terminal the device was told of.
  struct Terminal {
    std::string type;
    uint16_t columns = 0;
    uint16_t rows = 0;
    bool operator==(const Terminal&) const = default;
  };

  struct Script {
    std::deque<Chunk> reads;
    std::deque<int16_t> errors;
    DeviceBlock state{};           // what GetState reports; SetState replaces it
    int16_t setStateResult = 0;    // what SetState answers; anything but 0 leaves the state
    uint16_t transmitRoom = 5000;  // what a write takes; TakeError reports the rest of
                                   // the 5000-byte transmit queue as full

    std::string written;
    std::vector<DeviceBlock> applied;
    std::vector<int16_t> escapes;
    std::function<void(int16_t)> onEscape;  // runs at each escape function, when set
    uint16_t linkState = 0;                 // what GetCommLinkState reports
    std::optional<uint16_t> modemLines;     // the MS_* bits; none: the device has no lines
    std::vector<Terminal> terminals;        // what SetCommTerminal was told, in order
    int readCalls = 0;
    int errorCalls = 0;
    bool closed = false;

    void QueueRead(std::string bytes, std::optional<int16_t> count = std::nullopt) {
      reads.push_back({std::move(bytes), count});
    }
  };

  explicit ScriptedCommDevice(std::shared_ptr<Script> script) : script_(std::move(script)) {}
  ~ScriptedCommDevice() override { script_->closed = true; }

  // Enters a device playing `script` into the table of open ports; returns its id.
  static int16_t Attach(std::shared_ptr<Script> script) {
    return AttachCommDevice(std::make_unique<ScriptedCommDevice>(std::move(script)));
  }

  int16_t Read(uint8_t* buf, int16_t n) override;
  int16_t Write(const uint8_t* buf, int16_t n) override;
  int16_t TakeError(ComStat* stat) override;
  int16_t GetState(DeviceBlock* dcb) override;
  int16_t SetState(const DeviceBlock& dcb) override;
  int32_t Escape(int16_t fn) override;
  int16_t LinkState(uint16_t* state) override {
    *state = script_->linkState;
    return 0;
  }
  bool HasModemLines() override { return script_->modemLines.has_value(); }
  int16_t ModemStatus(uint16_t* status) override {
    *status = script_->modemLines.value_or(0);
    return 0;
  }
  int16_t SetTerminal(const std::string& type, uint16_t columns, uint16_t rows) override {
    script_->terminals.push_back({type, columns, rows});
    return 0;
  }
  bool WaitForInput(int32_t microseconds) override;

 private:
  std::shared_ptr<Script> script_;
};

}  // namespace korvane::testing
