#include "toolkit/sans_serif_font.h"

#include <QString>

namespace korvane {

QFont SansSerifFont(int pixels) {
  QFont font(QStringLiteral("Helvetica"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixels);
  return font;
}

}  // namespace korvane
