/*
 * Turns a grid setting from text into a value and back. Parsing trims the text, tries the
 * window-following word first, then splits at the first x and checks each side as a bounded whole
 * number; a failure at any step returns the untouched default grid.
 */
#include "session/ansi_grid.h"

#include <cctype>
#include <charconv>

namespace korvane {

namespace {

constexpr std::string_view kFollowWindow = "Fenster";

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())) != 0) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())) != 0) s.remove_suffix(1);
  return s;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// A whole number within [low, high], and nothing else.
bool ParseNumber(std::string_view s, int low, int high, int& out) {
  s = Trim(s);
  if (s.empty()) return false;
  int value = 0;
  // from_chars reports overflow as an error and stops at the first character that is no digit, so
  // the end check turns away "80a".
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc() || end != s.data() + s.size()) return false;
  if (value < low || value > high) return false;
  out = value;
  return true;
}

}  // namespace

AnsiGrid ParseAnsiGrid(std::string_view text) {
  text = Trim(text);
  AnsiGrid grid;
  if (EqualsIgnoringCase(text, kFollowWindow)) {
    grid.followWindow = true;
    return grid;
  }
  const size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return grid;
  // Both numbers go into locals first, so "100x999", with its row count too high, gives 80 x 25
  // and not 100 x 25.
  int columns = 0, rows = 0;
  if (!ParseNumber(text.substr(0, x), AnsiGrid::kMinColumns, AnsiGrid::kMaxColumns, columns) ||
      !ParseNumber(text.substr(x + 1), AnsiGrid::kMinRows, AnsiGrid::kMaxRows, rows))
    return grid;
  grid.columns = columns;
  grid.rows = rows;
  return grid;
}

std::string FormatAnsiGrid(const AnsiGrid& grid) {
  if (grid.followWindow) return std::string(kFollowWindow);
  return std::to_string(grid.columns) + "x" + std::to_string(grid.rows);
}

}  // namespace korvane
