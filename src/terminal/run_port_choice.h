// What one run of the program asks of its port instead of what is stored: another port, another
// device for it, another rate. None of it is written back: the stored port number and rate stay
// unless the user changes them in the port settings, and the device of the run is not entered
// into KORVANE.INI.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace korvane {

struct RunPortChoice {
  std::optional<uint8_t> portNumber;  // 0 for COM1, 1 for COM2
  std::string device;                 // the device that port stands for ("" none), or "modem"
  std::optional<uint32_t> rate;       // bits per second
};

}  // namespace korvane
