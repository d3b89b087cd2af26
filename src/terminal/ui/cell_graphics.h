// The box-drawing and block characters of code page 437, drawn as shapes that fill their
// cell exactly: lines run through the middle of the cell to its edges and meet their
// neighbours' without a gap, blocks and shades cover their part of the cell to the pixel.
// Fonts draw these glyphs with gaps between cells, or not at all. The control pictures of DEC
// graphics (HT, FF, CR, LF, NL, VT) are drawn as two small letters, its scan lines as lines.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRect>

namespace korvane {

// Draws the glyph over the cell, whose background has been filled already, in the
// foreground colour (the shades mix it with the background). False for another glyph.
bool DrawCellGraphic(QPainter& painter, char32_t glyph, const QRect& cell, const QColor& foreground,
                     const QColor& background);

}  // namespace korvane
