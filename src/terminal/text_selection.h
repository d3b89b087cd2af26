// The text the user selects in the terminal window with a drag of the left mouse button: a
// stretch from one cell boundary to another, read as a stream (the rest of the first row, the
// rows between, the start of the last row), in whichever direction it was dragged. Columns
// count cells. Rows are text rows: numbers that stay with their text as new lines scroll in
// (the line buffer's lines counted from the first line the session ever had, the ANSI
// screen's rows counted from the first line that ever went into its scroll-back), so the
// selection stays on the text it was made on. Once that text has left the scroll-back the
// selection is dropped.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <string>

namespace korvane {

// A boundary between cells: before column `column` of text row `row`.
struct CellBoundary {
  int64_t row = 0;
  int column = 0;
  friend auto operator<=>(const CellBoundary&, const CellBoundary&) = default;
};

class TextSelection {
 public:
  // The text of a row from column `from` to column `to` (exclusive), UTF-8.
  using RowText = std::function<std::string(int64_t row, int from, int to)>;

  // A press: the selection starts, empty, at `at`.
  void Start(CellBoundary at);
  // A move with the button held: the selection reaches to `to`.
  void Extend(CellBoundary to);
  void Clear() { active_ = false; }

  // Whether anything is selected (a plain click selects nothing).
  bool Empty() const { return !active_ || anchor_ == extent_; }
  // Whether the cell at row, column lies inside.
  bool Contains(int64_t row, int column) const;
  // The rows before `oldest` have gone (they left the scroll-back): a selection that reaches
  // into them no longer has its text, and is dropped.
  void ForgetRowsBefore(int64_t oldest);
  // Whether the selection reaches into rows before `oldest`.
  bool ReachesBefore(int64_t oldest) const { return !Empty() && First().row < oldest; }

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
