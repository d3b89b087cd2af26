// The comm driver's configuration for one test: what the program would install at start, set
// for the ports the test opens, and the configuration from before put back at the end.
#pragma once

#include <string>
#include <utility>

#include "platform/comm_configuration.h"

namespace korvane::testing {

class CommConfigurationScope {
 public:
  CommConfigurationScope() : previous_(GetCommConfiguration()) {}
  explicit CommConfigurationScope(CommConfiguration configuration) : CommConfigurationScope() {
    Set(std::move(configuration));
  }
  ~CommConfigurationScope() { SetCommConfiguration(previous_); }
  CommConfigurationScope(const CommConfigurationScope&) = delete;
  CommConfigurationScope& operator=(const CommConfigurationScope&) = delete;

  // Installs the configuration for the ports opened from now on.
  void Set(CommConfiguration configuration) { SetCommConfiguration(std::move(configuration)); }

  // Maps COM1 (port 1) or COM2 (port 2) to a device path, or to "modem".
  void SetPort(int port, std::string device) {
    CommConfiguration configuration = GetCommConfiguration();
    configuration.devices.at(static_cast<size_t>(port - 1)) = std::move(device);
    Set(std::move(configuration));
  }

 private:
  const CommConfiguration previous_;
};

}  // namespace korvane::testing
