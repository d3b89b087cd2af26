// What the comm driver is given when the program starts: the device each port name stands for
// and the built-in modem's settings. The program works them out once (from its command line or
// environment and KORVANE.INI, see ReadCommConfiguration) and installs them before it opens a
// port; OpenComm and the devices read neither the environment nor a profile themselves. The
// configuration belongs to the driver, like the one table of open ports: the program and the
// transfer library see the same ports.
#pragma once

#include <array>
#include <string>

#include "platform/modem/modem_options.h"

namespace korvane {

// The port names the driver knows: COM1 and COM2.
inline constexpr int kCommPortNames = 2;

// A device path for each port name, COM1 first.
using CommDevicePaths = std::array<std::string, kCommPortNames>;

struct CommConfiguration {
  // The device path of COM1 and COM2: a tty, or "modem" (in any case) for the built-in modem.
  CommDevicePaths devices = {"/dev/ttyS0", "/dev/ttyS1"};
  // The settings of the built-in modem, for each port mapped to it.
  ModemOptions modem;

  bool operator==(const CommConfiguration&) const = default;
};

// Installs the configuration for the ports opened from now on; a port open already keeps what
// it was opened with. A device path left empty stands for the default. Until the first call the
// defaults above hold.
void SetCommConfiguration(CommConfiguration configuration);

// Puts `path` ("" for the default) in place of the device port number `index` (1 for COM1, 2
// for COM2) stands for, for the opens from now on; the rest of the configuration stays. The
// program does so when the user picks another device for a port, or names one for this run.
// False for an index that names no port.
bool SetCommDevicePath(int index, std::string path);

// The configuration installed now.
CommConfiguration GetCommConfiguration();

// 1 for "COM1", 2 for "COM2" (in any case); 0 for any other name.
int CommPortIndex(const std::string& name);

// The device path a port name stands for in the installed configuration; "" for a name that is
// no port name.
std::string CommDevicePath(const std::string& name);

// The configuration as the program reads it at start: a port's path given on the command line
// or in the environment (`given`, "" where none was) comes first, then the key "COM1" / "COM2"
// of section [Schnittstellen] in the profile at `profilePath`, then /dev/ttyS0 / /dev/ttyS1;
// the modem's settings come from the same profile (ReadModemOptions).
CommConfiguration ReadCommConfiguration(const std::string& profilePath,
                                        const CommDevicePaths& given);

}  // namespace korvane
