#include "terminal/ui/ansi_view.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <algorithm>

#include "platform/utf8.h"
#include "terminal/ui/cell_graphics.h"

namespace korvane {

namespace {
// The cursor bar's height at the foot of its cell.
constexpr int kCursorHeight = 2;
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
  screen_.Resize(std::max(1, height / cell_height_), std::max(1, width / cell_width_));
  scrolled_back_ = std::min(scrolled_back_, screen_.ScrollbackCount());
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

QRect AnsiView::TakeChanges() {
  const int scrolled = screen_.TakeScrolledLines();
  int first = 0, last = 0;
  const bool changed = screen_.TakeChangedRows(first, last);
  if (scrolled_back_ > 0) {
    // The same text stays in view: only what moved into it needs painting, which the whole
    // window covers when lines went up.
    if (scrolled > 0) {
      scrolled_back_ = std::min(scrolled_back_ + scrolled, screen_.ScrollbackCount());
      return QRect(0, 0, screen_.Columns() * cell_width_, screen_.Rows() * cell_height_);
    }
    if (!changed) return QRect();
    first += scrolled_back_;
    last += scrolled_back_;
    if (first >= screen_.Rows()) return QRect();
  } else if (!changed) {
    return QRect();
  }
  last = std::min(last, screen_.Rows() - 1);
  return QRect(0, first * cell_height_, screen_.Columns() * cell_width_,
               (last - first + 1) * cell_height_);
}

CellBoundary AnsiView::BoundaryAt(int x, int y) const {
  const int viewRow = std::clamp(y / cell_height_, 0, screen_.Rows() - 1);
  const int column = std::clamp((x + cell_width_ / 2) / cell_width_, 0, screen_.Columns());
  return {screen_.TextRowOf(ScreenRow(viewRow)), column};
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
  const int firstRow = std::max(0, area.top() / cell_height_);
  const int lastRow = std::min(rows - 1, area.bottom() / cell_height_);
  // One cell more on the left: a wide character there reaches into the area.
  const int firstColumn = std::max(0, area.left() / cell_width_ - 1);
  const int lastColumn = std::min(columns - 1, area.right() / cell_width_);
  painter.setFont(font_);

  for (int viewRow = firstRow; viewRow <= lastRow; ++viewRow) {
    const int row = ScreenRow(viewRow);
    const int64_t textRow = screen_.TextRowOf(row);
    const int y = viewRow * cell_height_;
    // The glyphs of the font go out in one run per colour, after the backgrounds.
    std::unordered_map<Rgb, std::pair<QList<quint32>, QList<QPointF>>> runs;
    for (int column = firstColumn; column <= lastColumn; ++column) {
      AnsiCell cell = screen_.Cell(row, column);
      if (selection.Contains(textRow, column)) std::swap(cell.foreground, cell.background);
      const QRect rect(column * cell_width_, y, cell_width_, cell_height_);
      const QColor background = QColor::fromRgb(cell.background);
      const QColor foreground = QColor::fromRgb(cell.foreground);
      painter.fillRect(rect, background);
      if (cell.underline) {
        painter.fillRect(rect.left(), y + cell_height_ - 1, cell_width_, 1, foreground);
      }
      if (cell.glyph == U' ' || cell.width == 0) continue;
      if (DrawCellGraphic(painter, cell.glyph, rect, foreground, background)) continue;
      if (cell.width == 2) {
        // A wide character is drawn over its two cells; the next cell's background is painted
        // first, so that nothing covers the glyph's right half.
        AnsiCell next = screen_.Cell(row, column + 1);
        if (selection.Contains(textRow, column + 1)) std::swap(next.foreground, next.background);
        const QRect wide(rect.left(), y, 2 * cell_width_, cell_height_);
        painter.fillRect(rect.translated(cell_width_, 0), QColor::fromRgb(next.background));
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
  }

  if (cursor && scrolled_back_ == 0 && screen_.CursorVisible()) {
    const int row = screen_.CursorRow();
    const int column = std::min(screen_.CursorColumn(), columns - 1);
    const QRect rect(column * cell_width_, (row + 1) * cell_height_ - kCursorHeight, cell_width_,
                     kCursorHeight);
    if (rect.intersects(area)) {
      painter.fillRect(rect, QColor::fromRgb(screen_.Cell(row, column).foreground));
    }
  }
}

}  // namespace korvane
