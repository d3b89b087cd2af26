/*
 * Sorts the 256 byte values into four kinds of cell once, in the constructor, so that Draw needs
 * only table lookups per byte. Draw collects a line's glyphs and paints them last in one run,
 * while boxes and characters without a glyph are painted as they are met. The tables hold for the
 * font given at construction, so another font needs another painter.
 */
#include "terminal/ui/line_painter.h"

#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <algorithm>
#include <string>

#include "platform/charset.h"

namespace korvane {

namespace {
// The empty box of a control character leaves this much room to its cell's edges.
constexpr int kBoxInsetX = 1;
constexpr int kBoxInsetY = 2;
constexpr int kBoxShrinkX = 3;
constexpr int kBoxShrinkY = 5;
}  // namespace

LinePainter::LinePainter(const QFont& font, int advance, int ascent, int rowHeight)
    : font_(font),
      raw_font_(QRawFont::fromFont(font)),
      advance_(advance),
      ascent_(ascent),
      box_height_(std::max(1, rowHeight - kBoxShrinkY)) {
  for (int b = 0; b < 256; ++b) {
    const QString text = QString::fromStdString(AnsiToUtf8(std::string(1, static_cast<char>(b))));
    texts_[b] = text;
    if (b == ' ') {
      cells_[b] = Cell::Blank;
    } else if (text.isEmpty() || !text.at(0).isPrint()) {
      cells_[b] = Cell::Box;
    } else {
      const QList<quint32> glyph =
          raw_font_.isValid() ? raw_font_.glyphIndexesForString(text) : QList<quint32>();
      // Index 0 is the font's missing glyph and an invalid raw font yields an empty list; both end
      // as OwnText.
      if (glyph.size() == 1 && glyph.front() != 0) {
        cells_[b] = Cell::Glyph;
        glyphs_[b] = glyph.front();
      } else {
        cells_[b] = Cell::OwnText;
      }
    }
  }
}

void LinePainter::Draw(QPainter& painter, std::string_view line, int y) const {
  QList<quint32> glyphs;
  QList<QPointF> positions;
  glyphs.reserve(static_cast<qsizetype>(line.size()));
  positions.reserve(static_cast<qsizetype>(line.size()));
  const int baseline = y + ascent_;
  int x = 0;
  for (char c : line) {
    // As a signed char, byte 0xE4 is -28, so it needs this cast before it can index the tables.
    const auto b = static_cast<uint8_t>(c);
    switch (cells_[b]) {
      case Cell::Blank:
        break;
      case Cell::Glyph:
        glyphs.append(glyphs_[b]);
        positions.append(QPointF(x, 0));
        break;
      case Cell::OwnText:
        painter.setFont(font_);
        painter.drawText(x, baseline, texts_[b]);
        break;
      case Cell::Box:
        // With an advance of 8 and a one-pixel pen the outline covers x + 1 to x + 6, as drawRect
        // reaches one pixel beyond the width of 5.
        painter.drawRect(x + kBoxInsetX, y + kBoxInsetY, std::max(1, advance_ - kBoxShrinkX),
                         box_height_);
        break;
    }
    x += advance_;
  }
  if (glyphs.isEmpty()) return;
  QGlyphRun run;
  run.setRawFont(raw_font_);
  run.setGlyphIndexes(glyphs);
  run.setPositions(positions);
  painter.drawGlyphRun(QPointF(0, baseline), run);
}

}  // namespace korvane
