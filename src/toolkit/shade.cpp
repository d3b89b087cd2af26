/*
 * Paints the dialogs' frames and parting lines as a grey stroke with a white one a pixel further
 * on. Both widgets only draw: they pass the mouse on and work from their present size at each
 * paint.
 */
#include "toolkit/shade.h"

#include <QFontMetrics>
#include <QPainter>

namespace korvane {

namespace {
const QColor kShadow(0x80, 0x80, 0x80);
const QColor kLight(0xFF, 0xFF, 0xFF);

// A sunken rectangle: shadow on the top and left inner edges, light on the others.
void SunkenRect(QPainter& painter, const QRect& r) {
  painter.setPen(kShadow);
  painter.drawRect(r.adjusted(0, 0, -1, -1));
  painter.setPen(kLight);
  painter.drawRect(r.adjusted(1, 1, 0, 0));
}
}  // namespace

ShadeFrame::ShadeFrame(QWidget* parent, const QString& caption)
    : QWidget(parent), caption_(caption) {
  // A frame may lie over the controls it surrounds; clicks go through to them.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShadeFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  SunkenRect(painter, rect());
  if (caption_.isEmpty()) return;
  painter.setPen(palette().windowText().color());
  // drawText takes the baseline, not the top, so the ascent is added: with an ascent of 10 the
  // baseline is at 13.
  painter.drawText(QPoint(kCaptionIndent, kCaptionTop + QFontMetrics(font()).ascent()), caption_);
}

ShadeLine::ShadeLine(QWidget* parent, Direction direction)
    : QWidget(parent), direction_(direction) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShadeLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (direction_ == Direction::Horizontal) {
    // The pair straddles the middle: a height of 8 gives rows 3 and 4, and 2, the least that shows
    // both, gives 0 and 1.
    const int y = height() / 2 - 1;
    painter.setPen(kShadow);
    painter.drawLine(0, y, width() - 1, y);
    painter.setPen(kLight);
    painter.drawLine(0, y + 1, width() - 1, y + 1);
  } else {
    const int x = width() / 2 - 1;
    painter.setPen(kShadow);
    painter.drawLine(x, 0, x, height() - 1);
    painter.setPen(kLight);
    painter.drawLine(x + 1, 0, x + 1, height() - 1);
  }
}

}  // namespace korvane
