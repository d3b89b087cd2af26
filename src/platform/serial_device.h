// Opening a named serial port ("COM1", "COM2") as a device of the comm table. The device is a
// termios tty opened non-blocking, raw and exclusive; a driver thread per port moves bytes
// between the tty and the port's receive and transmit queues, so bytes keep arriving and
// leaving while the program is busy elsewhere.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/comm_device.h"

namespace korvane {

// The device path a port name stands for: for "COM1" and "COM2" (in any case) the environment
// variable KORVANE_COM1 / KORVANE_COM2 when set, else the key "COM1" / "COM2" of section
// "Schnittstellen" in KORVANE.INI, else /dev/ttyS0 / /dev/ttyS1. "" for any other name. The
// path "modem" stands for the built-in modem (modem_device.h), which OpenComm opens instead.
std::string CommDevicePath(const std::string& name);

// Opens the device at path with queues of the given sizes; on failure returns null, sets
// error to a negative IE_ code and records the reason for GetCommErrorText.
std::unique_ptr<CommDevice> OpenSerialDevice(const std::string& path, uint16_t inQueue,
                                             uint16_t outQueue, int16_t& error);

}  // namespace korvane
