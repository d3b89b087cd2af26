#include "shell/ui/status_strip.h"

#include <QPainter>

#include "shell/main_layout.h"

namespace korvane {

QPixmap BuildStripPicture(const QPixmap& source, int width) {
  if (width < 1) return {};
  QPixmap strip(width, kStripHeight);
  strip.fill(QColor(192, 192, 192));
  QPainter painter(&strip);
  // Left end: columns 0 to 4.
  painter.drawPixmap(QRect(0, 0, 5, kStripHeight), source, QRect(0, 0, 5, kStripHeight));
  // Middle: columns 6 to 25 stretched from column 5 to the right end.
  if (width > 5) {
    painter.drawPixmap(QRect(5, 0, width - 5, kStripHeight), source, QRect(6, 0, 20, kStripHeight));
  }
  // Right end: columns 59 to 63 in the last five columns.
  painter.drawPixmap(QRect(width - 5, 0, 5, kStripHeight), source, QRect(59, 0, 5, kStripHeight));
  return strip;
}

}  // namespace korvane
