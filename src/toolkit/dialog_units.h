// Dialog units: the coordinates every dialog table of the program is written in. A horizontal
// unit is a quarter of the dialog font's average character width, a vertical unit an eighth of
// its height, so a dialog keeps its proportions with any font.
#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace korvane {

class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);

  int X(int units) const { return units * char_width_ / 4; }
  int Y(int units) const { return units * char_height_ / 8; }
  QPoint Point(int x, int y) const { return QPoint(X(x), Y(y)); }
  QSize Size(int width, int height) const { return QSize(X(width), Y(height)); }
  // A table row: x, y, width, height in dialog units.
  QRect Rect(int x, int y, int width, int height) const {
    return QRect(Point(x, y), Size(width, height));
  }

 private:
  int char_width_;
  int char_height_;
};

}  // namespace korvane
