#include "toolkit/shade.h"

#include <QFontMetrics>
#include <QPainter>

namespace korvane {

namespace {
const QColor kShadow(0x80, 0x80, 0x80);
const QColor kLight(0xFF, 0xFF, 0xFF);
// The caption leaves this much room to the frame's left edge and around its text.
constexpr int kCaptionIndent = 6;
constexpr int kCaptionGap = 2;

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
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShadeFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QFontMetrics metrics(font());
  const int top = caption_.isEmpty() ? 0 : metrics.height() / 2;
  SunkenRect(painter, rect().adjusted(0, top, 0, 0));
  if (caption_.isEmpty()) return;
  const QRect text(kCaptionIndent, 0, metrics.horizontalAdvance(caption_) + 2 * kCaptionGap,
                   metrics.height());
  painter.fillRect(text, palette().window());
  painter.setPen(palette().windowText().color());
  painter.drawText(text, Qt::AlignCenter, caption_);
}

ShadeLine::ShadeLine(QWidget* parent, Direction direction)
    : QWidget(parent), direction_(direction) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShadeLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (direction_ == Direction::Horizontal) {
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
