// Opening a named serial port ("COM1", "COM2") as a device of the comm table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/comm_device.h"

namespace korvane {

// The device path a port name stands for.
std::string CommDevicePath(const std::string& name);

// Opens the device at path with queues of the given sizes; on failure returns null and sets
// error to a negative IE_ code.
std::unique_ptr<CommDevice> OpenSerialDevice(const std::string& path, uint16_t inQueue,
                                             uint16_t outQueue, int16_t& error);

}  // namespace korvane
