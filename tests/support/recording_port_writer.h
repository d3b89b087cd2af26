// A serial port that records what is written to it. Every PortWrite call appends its bytes
// to Bytes() and takes them all; an optional hook runs at each call, so a test can look at
// the state of the world at the moment of writing. Its far end echoes when a test says so.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "session/port_writer.h"

namespace korvane::testing {

class RecordingPortWriter final : public PortWriter {
 public:
  int16_t PortWrite(const char* bytes, int16_t count) override {
    const std::string_view written(bytes, count > 0 ? static_cast<size_t>(count) : 0);
    ++calls_;
    bytes_.append(written);
    if (on_write_) on_write_(written);
    return count;
  }

  bool RemoteEchoes() const override { return remote_echo_; }
  void SetRemoteEchoes(bool on) { remote_echo_ = on; }

  const std::string& Bytes() const { return bytes_; }
  int Calls() const { return calls_; }
  void OnWrite(std::function<void(std::string_view)> hook) { on_write_ = std::move(hook); }
  void Clear() {
    bytes_.clear();
    calls_ = 0;
  }

 private:
  std::string bytes_;
  int calls_ = 0;
  bool remote_echo_ = false;
  std::function<void(std::string_view)> on_write_;
};

}  // namespace korvane::testing
