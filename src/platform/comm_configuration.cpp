// The driver's configuration: kept under a lock, since any thread may open a port.

#include "platform/comm_configuration.h"

#include <cctype>
#include <mutex>
#include <utility>

#include "platform/profile.h"

namespace korvane {
namespace {

// Holds the one configuration the driver uses and gives callers copies of it.
// ReadCommConfiguration only builds a value from the given paths, the profile and the defaults;
// nothing takes effect until SetCommConfiguration installs it. The functions that read or change
// the installed value share this mutex.
std::mutex configuration_mutex;

// Callers hold configuration_mutex for as long as they use the reference.
CommConfiguration& Installed() {
  static CommConfiguration configuration;
  return configuration;
}

}  // namespace

void SetCommConfiguration(CommConfiguration configuration) {
  const CommDevicePaths defaults = CommConfiguration().devices;
  for (size_t i = 0; i < defaults.size(); ++i)
    if (configuration.devices[i].empty()) configuration.devices[i] = defaults[i];
  std::lock_guard lock(configuration_mutex);
  Installed() = std::move(configuration);
}

bool SetCommDevicePath(int index, std::string path) {
  if (index < 1 || index > kCommPortNames) return false;
  const auto slot = static_cast<size_t>(index - 1);
  // The default is looked up for this slot alone: index 2 is slot 1, /dev/ttyS1.
  if (path.empty()) path = CommConfiguration().devices[slot];
  std::lock_guard lock(configuration_mutex);
  Installed().devices[slot] = std::move(path);
  return true;
}

CommConfiguration GetCommConfiguration() {
  std::lock_guard lock(configuration_mutex);
  // The copy is complete before the lock is released.
  return Installed();
}

int CommPortIndex(const std::string& name) {
  if (name.size() != 4) return 0;
  std::string upper;
  // The cast matters where char is signed: toupper is undefined for negative values other than
  // EOF.
  for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper == "COM1") return 1;
  if (upper == "COM2") return 2;
  return 0;
}

std::string CommDevicePath(const std::string& name) {
  const int index = CommPortIndex(name);
  if (index == 0) return {};
  std::lock_guard lock(configuration_mutex);
  return Installed().devices[static_cast<size_t>(index - 1)];
}

CommConfiguration ReadCommConfiguration(const std::string& profilePath,
                                        const CommDevicePaths& given) {
  CommConfiguration configuration;
  for (size_t i = 0; i < configuration.devices.size(); ++i) {
    std::string path = given[i];
    const std::string key = "COM" + std::to_string(i + 1);
    if (path.empty()) path = ReadProfileStringUtf8("Schnittstellen", key, "", profilePath);
    // When neither source names a path, the default that configuration was constructed with stays.
    if (!path.empty()) configuration.devices[i] = std::move(path);
  }
  configuration.modem = ReadModemOptions(profilePath);
  return configuration;
}

}  // namespace korvane
