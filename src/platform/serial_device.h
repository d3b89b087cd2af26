// Opening a serial device as a device of the comm table. The device is a termios tty opened
// non-blocking, raw and exclusive; a driver thread per port moves bytes between the tty and the
// port's receive and transmit queues, so bytes keep arriving and leaving while the program is
// busy elsewhere.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/comm_device.h"

namespace korvane {

// Opens the device at path with queues of the given sizes (neither 0) for OpenComm, named
// `label` in the reason of a failure. On failure returns null, sets error to a negative IE_
// code and records the reason for GetCommErrorText.
std::unique_ptr<CommDevice> OpenSerialDevice(const std::string& label, const std::string& path,
                                             uint16_t inQueue, uint16_t outQueue, int16_t& error);

}  // namespace korvane
