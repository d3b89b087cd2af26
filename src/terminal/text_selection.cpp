/*
 * Keeps a drag's fixed anchor and moving extent as they came and orders them only when read, so
 * dragging backwards selects the same cells.
 */
#include "terminal/text_selection.h"

namespace korvane {

void TextSelection::Start(CellBoundary at) {
  active_ = true;
  anchor_ = extent_ = at;
}

void TextSelection::Extend(CellBoundary to) {
  // After a Clear in mid-drag, further moves do nothing until the next Start.
  if (active_) extent_ = to;
}

void TextSelection::ForgetRowsBefore(int64_t oldest) {
  if (ReachesBefore(oldest)) Clear();
}

bool TextSelection::Contains(int64_t row, int column) const {
  if (Empty()) return false;
  const CellBoundary cell{row, column};
  const CellBoundary after{row, column + 1};
  // Between boundaries 3 and 5 of one row, cells 3 and 4 are inside, 5 is not.
  return First() < after && cell < Last();
}

std::string TextSelection::Text(const RowText& rowText, int columns) const {
  if (Empty()) return std::string();
  const CellBoundary first = First();
  const CellBoundary last = Last();
  std::string text;
  for (int64_t row = first.row; row <= last.row; ++row) {
    const int from = row == first.row ? first.column : 0;
    const int to = row == last.row ? last.column : columns;
    std::string part = rowText(row, from, to);
    while (!part.empty() && part.back() == ' ') part.pop_back();
    // Put before each later row, so a blank row keeps its line and the text gets no extra line
    // feed at its end.
    if (row != first.row) text.push_back('\n');
    text += part;
  }
  return text;
}

}  // namespace korvane
