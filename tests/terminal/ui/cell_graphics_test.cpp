#include "terminal/ui/cell_graphics.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <string>

#include "support/qt_app.h"

namespace korvane {
namespace {

// The rows of a cell that hold ink of the foreground colour.
std::string InkedRows(char32_t glyph, bool& drawn) {
  constexpr int kWidth = 10;
  constexpr int kHeight = 19;
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  drawn = DrawCellGraphic(painter, glyph, QRect(0, 0, kWidth, kHeight), Qt::white, Qt::black);
  painter.end();
  std::string rows;
  for (int y = 0; y < kHeight; ++y) {
    bool ink = false;
    for (int x = 0; x < kWidth; ++x) ink = ink || image.pixel(x, y) != QColor(Qt::black).rgb();
    rows += ink ? '#' : '.';
  }
  return rows;
}

// The DEC graphics a font seldom has are drawn in the cell: the control pictures as letters
// (ink in the top and the bottom half), the scan lines as one line at their height.
TEST(CellGraphicsTest, DecGraphicsWithoutFontGlyphsAreDrawn) {
  testing::TestApp();
  for (char32_t picture : {U'\u2409', U'\u240A', U'\u240B', U'\u240C', U'\u240D', U'\u2424'}) {
    bool drawn = false;
    const std::string rows = InkedRows(picture, drawn);
    EXPECT_TRUE(drawn) << static_cast<int>(picture);
    EXPECT_NE(rows.substr(0, 9).find('#'), std::string::npos) << rows;
    EXPECT_NE(rows.substr(10).find('#'), std::string::npos) << rows;
  }
  const struct {
    char32_t glyph;
    const char* rows;
  } lines[] = {
      {U'\u23BA', "#.................."}, {U'\u23BB', "....#.............."},
      {U'\u2500', ".........#........."}, {U'\u23BC', ".............#....."},
      {U'\u23BD', "..................#"},
  };
  for (const auto& line : lines) {
    bool drawn = false;
    EXPECT_EQ(InkedRows(line.glyph, drawn), line.rows) << static_cast<int>(line.glyph);
    EXPECT_TRUE(drawn);
  }
  bool drawn = true;
  InkedRows(U'A', drawn);
  EXPECT_FALSE(drawn) << "a letter is the font's";
}

}  // namespace
}  // namespace korvane
