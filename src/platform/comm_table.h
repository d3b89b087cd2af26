// The process-wide table of open ports behind the comm functions. A port id is the index of
// its entry; ids are reused after CloseComm. The device path is kept so one device cannot be
// opened twice, whoever the process runs as.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/comm_device.h"

namespace korvane {

constexpr int kMaxCommPorts = 16;

// Enters a device with the path it was opened from ("" for devices without one).
int16_t AttachCommDevice(std::unique_ptr<CommDevice> device, std::string path);
// True when a device of that path is open.
bool IsCommPathOpen(const std::string& path);

}  // namespace korvane
