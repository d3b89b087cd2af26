// The built-in modem's settings: whether it carries bytes at the port's rate, and the number
// book its dials look numbers up in. The program reads them from KORVANE.INI once, when it
// starts, and hands them to the comm driver with the rest of its configuration
// (comm_configuration.h); every modem opened afterwards takes them.
#pragma once

#include <string>
#include <string_view>

#include "platform/modem/dial_string.h"

namespace korvane {

// The section of KORVANE.INI that maps numbers to hosts.
inline constexpr std::string_view kNumberSection = "Rufnummern";

struct ModemOptions {
  // Online, received bytes are delivered and written bytes sent at the port's rate (ten bits a
  // byte), as on a real line; the transmit queue holds what waits for its time.
  bool pace = false;
  // The numbers a dial may name, with the addresses they stand for.
  NumberMap numbers;

  bool operator==(const ModemOptions&) const = default;
};

// The options of the profile at `profilePath`: pacing is on when the key Tempo of section
// [Schnittstellen] starts with "J" (or "j"); the numbers are those of [Rufnummern] (where a
// number stands twice, the first counts). A missing file gives the defaults.
ModemOptions ReadModemOptions(const std::string& profilePath);

}  // namespace korvane
