/*
 * Drives a text selection as a mouse drag would, setting one end and then moving the other, in
 * either order of position. The selected text is read through a callback, played here by a fixed
 * table of rows. Other tests ask which cells are covered and what remains as old rows are
 * forgotten.
 */
#include "terminal/text_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane {
namespace {

const std::vector<std::string> kRows = {"first row  ", "second row", "", "last row"};

std::string RowText(int row, int from, int to) {
  const std::string& text = kRows.at(static_cast<size_t>(row));
  // Guards substr, which throws when the start lies past the end; an end past the text is simply
  // cut off.
  if (from >= static_cast<int>(text.size())) return std::string();
  return text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
}

TEST(TextSelectionTest, ADragSelectsAStreamOfCellsInEitherDirection) {
  const struct {
    const char* what;
    // Boundaries lie between cells: 6 to 9 takes cells 6, 7 and 8, "row".
    CellBoundary from, to;
    std::string text;
  } cases[] = {
      {"within a row", {0, 6}, {0, 9}, "row"},
      {"dragged backwards", {0, 9}, {0, 6}, "row"},
      {"over a line end: blanks at the end are dropped", {0, 6}, {1, 6}, "row\nsecond"},
      {"over an empty row, up from below", {3, 4}, {1, 7}, "row\n\nlast"},
      {"whole rows", {0, 0}, {2, 0}, "first row\nsecond row\n"},
      {"a plain click", {1, 3}, {1, 3}, ""},
  };
  for (const auto& c : cases) {
    TextSelection selection;
    selection.Start(c.from);
    selection.Extend(c.to);
    EXPECT_EQ(selection.Text(RowText, 11), c.text) << c.what;
    EXPECT_EQ(selection.Empty(), c.text.empty()) << c.what;
  }
}

TEST(TextSelectionTest, ContainsTheCellsBetweenItsEnds) {
  TextSelection selection;
  EXPECT_FALSE(selection.Contains(0, 0));
  selection.Start({1, 8});
  selection.Extend({0, 6});
  EXPECT_FALSE(selection.Contains(0, 5));
  EXPECT_TRUE(selection.Contains(0, 6));
  // Rows before the last are covered to any column.
  EXPECT_TRUE(selection.Contains(0, 79));
  EXPECT_TRUE(selection.Contains(1, 7));
  EXPECT_FALSE(selection.Contains(1, 8));
  selection.Clear();
  EXPECT_FALSE(selection.Contains(0, 6));
}

TEST(TextSelectionTest, GoesOnceItsFirstRowHasLeftTheScrollback) {
  TextSelection selection;
  // Row numbers this large do not fit in 32 bits.
  selection.Start({1'000'000'000'005, 2});
  selection.Extend({1'000'000'000'004, 7});  // dragged up: row ...004 is where it starts
  selection.ForgetRowsBefore(1'000'000'000'004);
  EXPECT_TRUE(selection.Contains(1'000'000'000'004, 7));
  EXPECT_TRUE(selection.ReachesBefore(1'000'000'000'005));
  // Row ...005 still exists, but losing the first row drops the whole selection.
  selection.ForgetRowsBefore(1'000'000'000'005);
  EXPECT_TRUE(selection.Empty());
  EXPECT_FALSE(selection.Contains(1'000'000'000'005, 0));
}

}  // namespace
}  // namespace korvane
