// The grid of the ANSI display: a fixed number of columns and rows (80 x 25, the screen that
// bulletin-board art is drawn for), which the window shows scaled to fit with the cells' aspect
// kept, or as many whole cells as the window holds ("Fenster": the grid follows the window).
// KORVANE.INI keeps it as "CxR" (columns x rows) or "Fenster".
#pragma once

#include <string>
#include <string_view>

namespace korvane {

struct AnsiGrid {
  static constexpr int kDefaultColumns = 80;
  static constexpr int kDefaultRows = 25;
  // The bounds of a fixed grid: the screen's smallest, and a size no window shows legibly.
  static constexpr int kMinColumns = 2;
  static constexpr int kMinRows = 1;
  static constexpr int kMaxColumns = 500;
  static constexpr int kMaxRows = 300;

  bool followWindow = false;
  int columns = kDefaultColumns;
  int rows = kDefaultRows;

  friend bool operator==(const AnsiGrid&, const AnsiGrid&) = default;
};

// The profile's value "Fenster" (any case) or "CxR" (the x in either case, blanks around the
// numbers allowed); anything else, or a size beyond the bounds, is the default 80 x 25.
AnsiGrid ParseAnsiGrid(std::string_view text);
// "Fenster" or "CxR".
std::string FormatAnsiGrid(const AnsiGrid& grid);

}  // namespace korvane
