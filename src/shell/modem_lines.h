// The modem status lines as the main window shows them above the indicator column: carrier
// detect, data set ready, clear to send and ring, each lit while the device holds it on. A
// device without such lines (a pseudo-terminal, the built-in modem) shows none of them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace korvane {

struct ModemLine {
  std::string_view name;  // "CD", "DSR", "CTS", "RI"
  bool on;

  bool operator==(const ModemLine&) const = default;
};

// The four lines in their order, lit by the MS_* bits of `status`.
std::vector<ModemLine> ModemLinesOf(uint16_t status);

// The lines of the port `commId` as they are now; empty when there is no such port or its
// device has no modem lines.
std::vector<ModemLine> ReadModemLines(int16_t commId);

}  // namespace korvane
