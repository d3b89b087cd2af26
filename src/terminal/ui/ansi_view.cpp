#include "terminal/ui/ansi_view.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/utf8.h"
#include "terminal/ui/cell_graphics.h"

namespace korvane {

namespace {
// The cursor bar's height at the foot of its cell.
constexpr int kCursorHeight = 2;
// A cell of a line of double width or height is twice the size.
constexpr int kDouble = 2;
}  // namespace

AnsiView::AnsiView(const QFont& font, AnsiScreen& screen)
    : font_(font),
      raw_font_(QRawFont::fromFont(font)),
      cell_width_(std::max(1, QFontMetrics(font).horizontalAdvance(QLatin1Char('M')))),
      cell_height_(std::max(1, QFontMetrics(font).height())),
      ascent_(QFontMetrics(font).ascent()),
      screen_(screen) {}

void AnsiView::SetFont(const QFont& font) {
  font_ = font;
  raw_font_ = QRawFont::fromFont(font);
  cell_width_ = std::max(1, QFontMetrics(font).horizontalAdvance(QLatin1Char('M')));
  cell_height_ = std::max(1, QFontMetrics(font).height());
  ascent_ = QFontMetrics(font).ascent();
  glyphs_.clear();
}

void AnsiView::Fit(int width, int height) {
  window_width_ = std::max(0, width);
  window_height_ = std::max(0, height);
  int rows = grid_.rows;
  int columns = grid_.columns;
  if (grid_.followWindow) {
    rows = std::max(1, window_height_ / cell_height_);
    columns = std::max(1, window_width_ / cell_width_);
  }
  if (screen_.ColumnMode() != 0) columns = screen_.ColumnMode();
  screen_.Resize(rows, columns);
  PlaceGrid();
  scrolled_back_ = std::min(scrolled_back_, screen_.ScrollbackCount());
}

void AnsiView::PlaceGrid() {
  placed_rows_ = screen_.Rows();
  placed_columns_ = screen_.Columns();
  const double naturalWidth = static_cast<double>(placed_columns_) * cell_width_;
  const double naturalHeight = static_cast<double>(placed_rows_) * cell_height_;
  if (grid_.followWindow && screen_.ColumnMode() == 0) {
    scale_ = 1.0;
    origin_x_ = origin_y_ = 0;
    return;
  }
  // The largest scale at which the whole grid fits, the cells' aspect kept; a window of no
  // pixels still gets a grid of a scale that can be inverted.
  constexpr double kSmallestScale = 1.0 / 64;
  scale_ = std::max(kSmallestScale,
                    std::min(window_width_ / naturalWidth, window_height_ / naturalHeight));
  origin_x_ = std::floor((window_width_ - naturalWidth * scale_) / 2);
  origin_y_ = std::floor((window_height_ - naturalHeight * scale_) / 2);
}

QTransform AnsiView::ToWindow() const {
  return QTransform(scale_, 0, 0, scale_, origin_x_, origin_y_);
}

QRect AnsiView::GridRect() const {
  return ToWindow()
      .mapRect(QRectF(0, 0, static_cast<double>(placed_columns_) * cell_width_,
                      static_cast<double>(placed_rows_) * cell_height_))
      .toAlignedRect();
}

bool AnsiView::ScrollBy(int rows) {
  const int before = scrolled_back_;
  scrolled_back_ = std::clamp(scrolled_back_ - rows, 0, screen_.ScrollbackCount());
  return scrolled_back_ != before;
}

bool AnsiView::Follow() {
  const bool moved = scrolled_back_ != 0;
  scrolled_back_ = 0;
  return moved;
}

bool AnsiView::ShowRow(int row) {
  const int before = scrolled_back_;
  if (row + scrolled_back_ < 0) {
    scrolled_back_ = -row;
  } else if (row + scrolled_back_ >= screen_.Rows()) {
    scrolled_back_ = screen_.Rows() - 1 - row;
  }
  scrolled_back_ = std::clamp(scrolled_back_, 0, screen_.ScrollbackCount());
  return scrolled_back_ != before;
}

QRect AnsiView::TakeChanges(bool* resized) {
  if (resized != nullptr) *resized = false;
  const int scrolled = screen_.TakeScrolledLines();
  int first = 0, last = 0;
  const bool changed = screen_.TakeChangedRows(first, last);
  const QRect window(0, 0, window_width_, window_height_);
  if (screen_.Rows() != placed_rows_ || screen_.Columns() != placed_columns_) {
    PlaceGrid();
    if (resized != nullptr) *resized = true;
    scrolled_back_ = std::min(scrolled_back_, screen_.ScrollbackCount());
    return window;
  }
  if (scrolled_back_ > 0) {
    // The same text stays in view: only what moved into it needs painting, which the whole
    // grid covers when lines went up.
    if (scrolled > 0) {
      scrolled_back_ = std::min(scrolled_back_ + scrolled, screen_.ScrollbackCount());
      return GridRect();
    }
    if (!changed) return QRect();
    first += scrolled_back_;
    last += scrolled_back_;
    if (first >= screen_.Rows()) return QRect();
  } else if (!changed) {
    return QRect();
  }
  last = std::min(last, screen_.Rows() - 1);
  const QRectF rows(0, static_cast<double>(first) * cell_height_,
                    static_cast<double>(screen_.Columns()) * cell_width_,
                    static_cast<double>(last - first + 1) * cell_height_);
  // A pixel more on each side for the rounding of a scaled grid.
  return ToWindow().mapRect(rows).toAlignedRect().adjusted(-1, -1, 1, 1) & window;
}

CellBoundary AnsiView::BoundaryAt(int x, int y) const {
  const QPointF at = ToWindow().inverted().map(QPointF(x, y));
  const int viewRow =
      std::clamp(static_cast<int>(std::floor(at.y() / cell_height_)), 0, screen_.Rows() - 1);
  const int row = ScreenRow(viewRow);
  const int columns = screen_.Columns();
  int column = 0;
  if (screen_.RowSize(row) == LineSize::Single) {
    column = static_cast<int>(std::floor((at.x() + cell_width_ / 2.0) / cell_width_));
    column = std::clamp(column, 0, columns);
  } else {
    const double width = static_cast<double>(cell_width_) * kDouble;
    column = static_cast<int>(std::floor((at.x() + width / 2) / width));
    column = std::clamp(column, 0, columns / kDouble);
  }
  return {screen_.TextRowOf(row), column};
}

quint32 AnsiView::GlyphIndex(char32_t glyph) const {
  const auto found = glyphs_.find(glyph);
  if (found != glyphs_.end()) return found->second;
  quint32 index = 0;
  if (raw_font_.isValid()) {
    std::string utf8;
    AppendUtf8(utf8, static_cast<uint32_t>(glyph));
    const QList<quint32> indexes = raw_font_.glyphIndexesForString(QString::fromStdString(utf8));
    if (indexes.size() == 1) index = indexes.front();
  }
  glyphs_.emplace(glyph, index);
  return index;
}

void AnsiView::Paint(QPainter& painter, const QRect& area, const TextSelection& selection,
                     bool cursor) const {
  const int rows = screen_.Rows();
  const int columns = screen_.Columns();
  const QTransform toWindow = ToWindow();
  const QRectF cells = toWindow.inverted().mapRect(QRectF(area));
  const int firstRow = std::max(0, static_cast<int>(std::floor(cells.top() / cell_height_)));
  const int lastRow =
      std::min(rows - 1, static_cast<int>(std::floor(cells.bottom() / cell_height_)));
  // One cell more on the left: a wide character there reaches into the area.
  const int firstColumn = std::max(0, static_cast<int>(std::floor(cells.left() / cell_width_)) - 1);
  const int lastColumn =
      std::min(columns - 1, static_cast<int>(std::floor(cells.right() / cell_width_)));
  if (firstRow > lastRow || firstColumn > lastColumn) return;
  painter.save();
  painter.setTransform(toWindow, true);
  painter.setFont(font_);
  for (int viewRow = firstRow; viewRow <= lastRow; ++viewRow) {
    PaintRow(painter, viewRow, firstColumn, lastColumn, selection, cursor);
  }
  painter.restore();
}

void AnsiView::PaintRow(QPainter& painter, int viewRow, int firstColumn, int lastColumn,
                        const TextSelection& selection, bool cursor) const {
  const int row = ScreenRow(viewRow);
  const int64_t textRow = screen_.TextRowOf(row);
  const int y = viewRow * cell_height_;
  const LineSize size = screen_.RowSize(row);
  int first = firstColumn;
  int last = lastColumn;
  int cellsInRow = screen_.Columns();
  painter.save();
  if (size != LineSize::Single) {
    // The row's cells at twice the width (and height), around the row's top; of a glyph twice
    // as high the row shows the top or the bottom half.
    painter.setClipRect(QRect(0, y, screen_.Columns() * cell_width_, cell_height_),
                        Qt::IntersectClip);
    painter.translate(0, y - (size == LineSize::DoubleBottom ? cell_height_ : 0));
    painter.scale(kDouble, size == LineSize::DoubleWidth ? 1 : kDouble);
    painter.translate(0, -y);
    cellsInRow = screen_.Columns() / kDouble;
    first = firstColumn / kDouble;
    last = std::min(cellsInRow - 1, lastColumn / kDouble);
  }
  // The row's cells as they show (a selected one in swapped colours), with the one after the
  // last, which a wide character there covers.
  std::vector<AnsiCell> cells;
  cells.reserve(static_cast<size_t>(last - first) + 2);
  for (int column = first; column <= last + 1 && column < cellsInRow; ++column) {
    AnsiCell cell = screen_.Cell(row, column);
    if (selection.Contains(textRow, column)) std::swap(cell.foreground, cell.background);
    cells.push_back(cell);
  }
  const auto cellAt = [&](int column) -> const AnsiCell& {
    return cells[static_cast<size_t>(column - first)];
  };
  // The backgrounds first, one rectangle for each run of cells in the same colour.
  // A wide character in the last cell covers the one after it too.
  const int lastPainted =
      last + 1 < cellsInRow && last >= first && cellAt(last).width == 2 ? last + 1 : last;
  for (int column = first; column <= lastPainted;) {
    const Rgb background = cellAt(column).background;
    int end = column + 1;
    while (end <= lastPainted && cellAt(end).background == background) ++end;
    painter.fillRect(QRect(column * cell_width_, y, (end - column) * cell_width_, cell_height_),
                     QColor::fromRgb(background));
    column = end;
  }
  // The glyphs of the font go out in one run per colour, after the backgrounds.
  std::unordered_map<Rgb, std::pair<QList<quint32>, QList<QPointF>>> runs;
  for (int column = first; column <= last; ++column) {
    const AnsiCell& cell = cellAt(column);
    const QRect rect(column * cell_width_, y, cell_width_, cell_height_);
    const QColor background = QColor::fromRgb(cell.background);
    const QColor foreground = QColor::fromRgb(cell.foreground);
    if (cell.underline) {
      painter.fillRect(rect.left(), y + cell_height_ - 1, cell_width_, 1, foreground);
    }
    if (cell.glyph == U' ' || cell.width == 0) continue;
    if (DrawCellGraphic(painter, cell.glyph, rect, foreground, background)) continue;
    if (cell.width == 2) {
      // A wide character is drawn over its two cells, whose backgrounds are already painted.
      const QRect wide(rect.left(), y, 2 * cell_width_, cell_height_);
      std::string utf8;
      AppendUtf8(utf8, static_cast<uint32_t>(cell.glyph));
      painter.setPen(foreground);
      painter.drawText(wide, Qt::AlignCenter, QString::fromStdString(utf8));
      ++column;
      continue;
    }
    const quint32 index = GlyphIndex(cell.glyph);
    if (index != 0) {
      auto& run = runs[cell.foreground];
      run.first.append(index);
      run.second.append(QPointF(rect.left(), 0));
    } else {
      // A glyph the font has not: drawn by itself, by a font that has it.
      std::string utf8;
      AppendUtf8(utf8, static_cast<uint32_t>(cell.glyph));
      painter.setPen(foreground);
      painter.drawText(rect, Qt::AlignCenter, QString::fromStdString(utf8));
    }
  }
  for (const auto& [colour, run] : runs) {
    QGlyphRun glyphs;
    glyphs.setRawFont(raw_font_);
    glyphs.setGlyphIndexes(run.first);
    glyphs.setPositions(run.second);
    painter.setPen(QColor::fromRgb(colour));
    painter.drawGlyphRun(QPointF(0, y + ascent_), glyphs);
  }
  if (cursor && scrolled_back_ == 0 && screen_.CursorVisible() && row == screen_.CursorRow()) {
    const int column = std::min(screen_.CursorColumn(), cellsInRow - 1);
    if (column >= first && column <= last) {
      const QRect rect(column * cell_width_, y + cell_height_ - kCursorHeight, cell_width_,
                       kCursorHeight);
      painter.fillRect(rect, QColor::fromRgb(screen_.Cell(row, column).foreground));
    }
  }
  painter.restore();
}

}  // namespace korvane
