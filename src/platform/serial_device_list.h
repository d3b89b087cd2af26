// The serial devices present, for the user to pick the one a port stands for: the names under
// serial/by-id/ (stable across replugging, with the adapter's description in them), the USB
// adapters and boards (ttyUSB*, ttyACM*) that have no such name, the built-in UARTs (ttyS*)
// that are really there, and the built-in modem. Read from a /dev and a /sys tree given to it,
// so a test can hand it trees of its own.
#pragma once

#include <string>
#include <vector>

namespace korvane {

struct SerialDeviceEntry {
  std::string path;   // what the port stands for: a device path, or "modem"
  std::string label;  // what the user reads (UTF-8)

  bool operator==(const SerialDeviceEntry&) const = default;
};

// The label of the built-in modem's entry.
inline constexpr const char* kBuiltInModemLabel = "Eingebautes Modem";

// The entries in the order the user sees them: the by-id names (sorted), then the ttyUSB* and
// ttyACM* devices no by-id name leads to, then the ttyS* devices whose port is backed by real
// hardware (per `sysRoot`/class/tty/ttyS*/device: one that is not a bare platform placeholder),
// each group sorted by name, and last the built-in modem. `devRoot` and `sysRoot` name the
// trees ("/dev", "/sys"), without a trailing slash.
std::vector<SerialDeviceEntry> ListSerialDevices(const std::string& devRoot = "/dev",
                                                 const std::string& sysRoot = "/sys");

// The adapter's description in a by-id name: "usb-FTDI_FT232R_USB_UART_A5028-if00-port0" reads
// "FTDI FT232R USB UART A5028" (the bus prefix and the interface suffix taken off, underscores
// as blanks, a run of them as one).
std::string DescribeByIdName(const std::string& name);

}  // namespace korvane
