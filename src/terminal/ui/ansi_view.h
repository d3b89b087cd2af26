// The ANSI display of the terminal window: the painting of the terminal session's ANSI screen (the
// VT emulation, which the session feeds) on the cell grid. The grid (ansi_grid.h) is a fixed
// number of cells, 80 x 25 unless set otherwise, drawn scaled to fit the window with the cells'
// aspect kept and centred on a black margin; or, following the window, as many whole cells of the
// font as the window holds, unscaled. A remote's switch to 132 or 80 columns (DECCOLM) changes
// the columns of either, and the grid is scaled to fit then as well.
//
// Every cell is painted on its place of the grid (the font's advance by the font's height, times
// the scale), its background first; the box-drawing and block characters are drawn as shapes
// (cell_graphics.h), the other glyphs from the font, each at its cell. A line of double width
// (ESC # 6) shows its cells twice as wide, a line of double height (ESC # 3 and ESC # 4) the top
// or the bottom half of glyphs twice as high. The view shows the newest rows, or, scrolled back,
// rows of the scroll-back above them; while scrolled back it stays on the same text as new lines
// arrive.
#pragma once

#include <QFont>
#include <QPainter>
#include <QRawFont>
#include <QRect>
#include <QTransform>
#include <unordered_map>

#include "session/ansi_grid.h"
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

  // The size of a cell of the font, unscaled.
  int CellWidth() const { return cell_width_; }
  int CellHeight() const { return cell_height_; }

  // The grid; the screen takes it at the next Fit.
  void SetGrid(const AnsiGrid& grid) { grid_ = grid; }
  const AnsiGrid& Grid() const { return grid_; }

  // The window is width x height pixels: the screen takes the grid's size (following the
  // window: the window's size in whole cells), and the grid is placed in the window.
  void Fit(int width, int height);

  // Where the grid lies in the window, and its scale (1 while it follows the window without a
  // column switch).
  QRect GridRect() const;
  double Scale() const { return scale_; }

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
  // When the screen changed its size itself (a column switch) the grid is placed anew and the
  // whole window changed; `resized` tells so.
  QRect TakeChanges(bool* resized = nullptr);

  // The boundary between cells nearest to a point, in the screen's text rows.
  CellBoundary BoundaryAt(int x, int y) const;

  // Paints the cells within `area` (window pixels; the margin around the grid is the caller's):
  // the selection (in text rows) in reverse, the cursor as a bar at the foot of its cell when
  // `cursor` is set (and the newest rows are shown).
  void Paint(QPainter& painter, const QRect& area, const TextSelection& selection,
             bool cursor) const;

 private:
  quint32 GlyphIndex(char32_t glyph) const;
  // Places the grid of the screen's present size in the window.
  void PlaceGrid();
  // From the unscaled grid (cells of the font at 0,0) to window pixels.
  QTransform ToWindow() const;
  void PaintRow(QPainter& painter, int viewRow, int firstColumn, int lastColumn,
                const TextSelection& selection, bool cursor) const;

  QFont font_;
  QRawFont raw_font_;
  int cell_width_;
  int cell_height_;
  int ascent_;
  AnsiScreen& screen_;
  AnsiGrid grid_;
  int window_width_ = 0;
  int window_height_ = 0;
  // The screen's size the grid was placed for, its scale and its top left corner.
  int placed_rows_ = 0;
  int placed_columns_ = 0;
  double scale_ = 1.0;
  double origin_x_ = 0;
  double origin_y_ = 0;
  int scrolled_back_ = 0;
  mutable std::unordered_map<char32_t, quint32> glyphs_;  // 0: not in the font
};

}  // namespace korvane
