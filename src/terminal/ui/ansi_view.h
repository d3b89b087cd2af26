// The ANSI display of the terminal window: the painting of the terminal session's ANSI screen (the
// VT emulation, which the session feeds) on the cell grid. Every cell is painted on its place of
// the grid (the font's advance by the font's height), its background first; the box-drawing and
// block characters are drawn as shapes (cell_graphics.h), the other glyphs from the font, each at
// its cell. The view shows the newest rows, or, scrolled back, rows of the scroll-back above them;
// while scrolled back it stays on the same text as new lines arrive.
#pragma once

#include <QFont>
#include <QPainter>
#include <QRawFont>
#include <QRect>
#include <unordered_map>

#include "terminal/ansi_screen.h"
#include "terminal/text_selection.h"

namespace korvane {

class AnsiView {
 public:
  // Paints `screen` in `font`; the screen must outlive the view.
  AnsiView(const QFont& font, AnsiScreen& screen);

  AnsiScreen& Screen() { return screen_; }
  const AnsiScreen& Screen() const { return screen_; }

  // Paints in `font` from now on (the cells take its size; Fit again).
  void SetFont(const QFont& font);

  int CellWidth() const { return cell_width_; }
  int CellHeight() const { return cell_height_; }

  // The screen takes the size of a window of width x height pixels in whole cells.
  void Fit(int width, int height);

  // The screen row (below 0: the scroll-back) that view row `viewRow` shows.
  int ScreenRow(int viewRow) const { return viewRow - scrolled_back_; }
  int ScrolledBack() const { return scrolled_back_; }
  // Scrolls back (rows < 0) or forth, within the scroll-back; true when the view moved.
  bool ScrollBy(int rows);
  // Back to the newest rows; true when the view moved.
  bool Follow();
  // Scrolls as little as it takes for screen row `row` (below 0: the scroll-back) to be in
  // view; true when the view moved.
  bool ShowRow(int row);

  // The pixels that changed since the last call; empty when nothing did. A view scrolled back
  // moves along with the lines that went into the scroll-back, so it keeps showing the same.
  QRect TakeChanges();

  // The boundary between cells nearest to a point, in the screen's text rows.
  CellBoundary BoundaryAt(int x, int y) const;

  // Paints the cells within `area`: the selection (in text rows) in reverse, the cursor as a
  // bar at the foot of its cell when `cursor` is set (and the newest rows are shown).
  void Paint(QPainter& painter, const QRect& area, const TextSelection& selection,
             bool cursor) const;

 private:
  quint32 GlyphIndex(char32_t glyph) const;

  QFont font_;
  QRawFont raw_font_;
  int cell_width_;
  int cell_height_;
  int ascent_;
  AnsiScreen& screen_;
  int scrolled_back_ = 0;
  mutable std::unordered_map<char32_t, quint32> glyphs_;  // 0: not in the font
};

}  // namespace korvane
