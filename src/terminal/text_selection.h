// The text the user selects in the terminal window with a drag of the left mouse button: a
// stretch from one cell boundary to another, read as a stream (the rest of the first row, the
// rows between, the start of the last row), in whichever direction it was dragged. Rows are
// those of what the window shows (the line buffer's lines, or the ANSI screen's rows with the
// scroll-back below 0); columns count cells.
#pragma once

#include <compare>
#include <functional>
#include <string>

namespace korvane {

// A boundary between cells: before column `column` of row `row`.
struct CellBoundary {
  int row = 0;
  int column = 0;
  friend auto operator<=>(const CellBoundary&, const CellBoundary&) = default;
};

class TextSelection {
 public:
  // The text of a row from column `from` to column `to` (exclusive), UTF-8.
  using RowText = std::function<std::string(int row, int from, int to)>;

  // A press: the selection starts, empty, at `at`.
  void Start(CellBoundary at);
  // A move with the button held: the selection reaches to `to`.
  void Extend(CellBoundary to);
  void Clear() { active_ = false; }

  // Whether anything is selected (a plain click selects nothing).
  bool Empty() const { return !active_ || anchor_ == extent_; }
  // Whether the cell at row, column lies inside.
  bool Contains(int row, int column) const;

  // The selected text: its rows joined by line feeds, the blanks at the end of each dropped.
  // `columns` is the width of a full row.
  std::string Text(const RowText& rowText, int columns) const;

 private:
  CellBoundary First() const { return anchor_ < extent_ ? anchor_ : extent_; }
  CellBoundary Last() const { return anchor_ < extent_ ? extent_ : anchor_; }

  bool active_ = false;
  CellBoundary anchor_;
  CellBoundary extent_;
};

}  // namespace korvane
