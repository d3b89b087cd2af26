/*
 * Checks the setting for the ANSI display's grid in both directions: a text becomes columns and
 * rows or the choice to follow the window, and a malformed or out-of-range text gives the default
 * grid.
 */
#include "session/ansi_grid.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

// Columns start at 2 and rows at 1, while 501 columns or 301 rows are too many. 99999999999 does
// not fit 32 bits and must be refused, not wrapped into range.
TEST(AnsiGridTest, TheProfilesValueGivesTheGridOrTheDefault) {
  const AnsiGrid standard{};
  const struct {
    const char* text;
    AnsiGrid grid;
  } cases[] = {
      {"80x25", standard},
      {"132x43", {.columns = 132, .rows = 43}},
      {" 100 X 30 ", {.columns = 100, .rows = 30}},
      {"Fenster", {.followWindow = true}},
      {"fenster", {.followWindow = true}},
      {"", standard},
      {"80", standard},
      {"80x", standard},
      {"x25", standard},
      {"80x25x3", standard},
      {"1x25", standard},
      {"2x1", {.columns = 2, .rows = 1}},
      {"501x25", standard},
      {"80x301", standard},
      {"-80x25", standard},
      {"99999999999x25", standard},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseAnsiGrid(c.text), c.grid) << c.text;
  EXPECT_EQ(FormatAnsiGrid(standard), "80x25");
  EXPECT_EQ(FormatAnsiGrid({.followWindow = true}), "Fenster");
  EXPECT_EQ(ParseAnsiGrid(FormatAnsiGrid({.columns = 132, .rows = 43})),
            (AnsiGrid{.columns = 132, .rows = 43}));
}

}  // namespace
}  // namespace korvane
