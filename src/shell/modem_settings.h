// The modem strings and the local-echo switch kept in the profile KORVANE.INI, section
// "Korvane": read once when the main window is built, written once when it goes. Values are
// ANSI bytes, as the rest of the program holds its text.
#pragma once

#include <cstddef>
#include <string>

namespace korvane {

struct ModemSettings {
  static constexpr std::size_t kMaxInitString = 79;
  static constexpr std::size_t kMaxDialPrefix = 9;

  std::string InitString = "ATE";   // sent once when the main window is set up
  std::string DialPrefix = "ATDP";  // put in front of every number dialled
  bool LocalEcho = true;
};

// Reads "Modem-Init", "Wähl-Präfix" and "Echo" from `profileFile`; missing keys (or a missing
// file) give the defaults. The strings are cut to their buffers' limits; echo is on exactly
// when the value's first character is an upper-case "J".
ModemSettings LoadModemSettings(const std::string& profileFile);

// Writes "Wähl-Präfix", "Modem-Init" and "Echo" ("J" or "N"), in this order, keeping every
// other line of the file. Returns false when a key could not be written.
bool SaveModemSettings(const ModemSettings& settings, const std::string& profileFile);

}  // namespace korvane
