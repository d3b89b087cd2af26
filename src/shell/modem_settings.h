// The modem strings, the local-echo switch and the terminal's display kept in the profile
// KORVANE.INI, section
// "Korvane": read once when the main window is built, written once when it goes. Values are
// ANSI bytes, as the rest of the program holds its text.
#pragma once

#include <cstddef>
#include <string>

#include "session/ansi_grid.h"

namespace korvane {

struct ModemSettings {
  static constexpr std::size_t kMaxInitString = 79;
  static constexpr std::size_t kMaxDialPrefix = 9;

  std::string InitString = "ATE";   // sent once when the main window is set up
  std::string DialPrefix = "ATDP";  // put in front of every number dialled
  bool LocalEcho = true;
  bool AnsiDisplay = false;  // the terminal's display: ANSI, or the line display (TTY)
  AnsiGrid Grid;             // the ANSI display's grid (read only)
};

// Reads "Modem-Init", "Wähl-Präfix", "Echo", "Terminal" and "ANSI-Raster" from `profileFile`;
// missing keys (or a missing file) give the defaults. The strings are cut to their buffers'
// limits; echo is on exactly when the value's first character is an upper-case "J"; the ANSI
// display is on when "Terminal" says "ANSI" (in any case), any other value is the line display;
// the grid is "CxR" or "Fenster" (ParseAnsiGrid: anything else is 80 x 25).
ModemSettings LoadModemSettings(const std::string& profileFile);

// Writes "Wähl-Präfix", "Modem-Init", "Echo" ("J" or "N") and "Terminal" ("ANSI" or "TTY"),
// in this order (the grid is the user's to set in the file; the program does not change it),
// keeping every other line of the file. Returns false when a key could not be written.
bool SaveModemSettings(const ModemSettings& settings, const std::string& profileFile);

}  // namespace korvane
