// The modem emulator (tests/support/hayes_modem.py) run for an end-to-end test: started with
// its options, the device path of its pseudo-terminal taken from its first line of output,
// told when the remote system hangs up, and ended with the test.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace korvane::testing::e2e {

class ModemEmulator {
 public:
  // Runs `python script options...`; waits up to 10 s for the device path.
  ModemEmulator(const std::string& python, const std::string& script,
                const std::vector<std::string>& options);
  ~ModemEmulator();  // ends the emulator
  ModemEmulator(const ModemEmulator&) = delete;
  ModemEmulator& operator=(const ModemEmulator&) = delete;

  bool Ok() const { return pid_ > 0 && !device_.empty(); }
  // The path the program opens as its serial port.
  const std::string& Device() const { return device_; }
  // The remote system hangs up: the modem says NO CARRIER.
  void RemoteHangUp() const;

 private:
  pid_t pid_ = -1;
  std::string device_;
};

}  // namespace korvane::testing::e2e
