// Draws the terminal's lines: every character in its own cell of the font's advance, so the
// text ends where the line buffer's width says. The glyphs of a line go out in one call, placed
// on the cell grid, from a table made once of the glyph each ANSI byte stands for; nothing is
// shaped while lines are painted. A character the font has no glyph for is drawn by itself in
// its cell (by a font that has it); a control character shows as an empty box; a blank leaves
// its cell as it is.
#pragma once

#include <QFont>
#include <QPainter>
#include <QRawFont>
#include <QString>
#include <array>
#include <cstdint>
#include <string_view>

namespace korvane {

class LinePainter {
 public:
  // The font, its advance per character, its ascent and the height of a row, in pixels.
  LinePainter(const QFont& font, int advance, int ascent, int rowHeight);

  // Draws an ANSI line with the top of its row at y; the painter's pen gives the colour.
  void Draw(QPainter& painter, std::string_view line, int y) const;

 private:
  enum class Cell : uint8_t { Blank, Glyph, OwnText, Box };

  QFont font_;
  QRawFont raw_font_;
  int advance_;
  int ascent_;
  int box_height_;
  std::array<Cell, 256> cells_{};
  std::array<quint32, 256> glyphs_{};
  std::array<QString, 256> texts_;  // for the cells drawn by themselves
};

}  // namespace korvane
