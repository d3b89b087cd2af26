#include "toolkit/dialog_buttons.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "pictures.h"

namespace korvane {

namespace {
constexpr QSize kMarkSize(16, 16);
// The smallest text a marked button shrinks to.
constexpr int kSmallestTextPixels = 8;
// The gap the style leaves between a button's mark and its text.
constexpr int kMarkToText = 4;
}  // namespace

MarkedButton::MarkedButton(const char* picture, const QString& text, QWidget* parent)
    : QPushButton(QIcon(pictures::Load(picture, kMarkSize)), text, parent) {
  setIconSize(kMarkSize);
}

void MarkedButton::resizeEvent(QResizeEvent* event) {
  QPushButton::resizeEvent(event);
  QFont font = parentWidget() != nullptr ? parentWidget()->font() : QFont();
  const int full = QFontInfo(font).pixelSize();
  // What the style puts round the content, and between the mark and the text.
  const int frame = 2 * (style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, this) +
                         style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this));
  const int room = width() - frame - iconSize().width() - kMarkToText;
  for (int pixels = full; pixels >= kSmallestTextPixels; --pixels) {
    font.setPixelSize(pixels);
    if (QFontMetrics(font).horizontalAdvance(text()) <= room) break;
  }
  setFont(font);
}

OkButton::OkButton(QWidget* parent) : MarkedButton("CHECK", QStringLiteral("OK"), parent) {}

CancelButton::CancelButton(QWidget* parent)
    : MarkedButton("CROSS", QStringLiteral("Abbrechen"), parent) {}

PictureButton::PictureButton(QWidget* parent, const QPixmap& picture)
    : QPushButton(parent), picture_(picture) {}

void PictureButton::paintEvent(QPaintEvent*) {
  // The button's frame as the style draws it, and the picture in its middle, scaled down to
  // fit when the button is smaller than the picture.
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text.clear();
  option.icon = QIcon();
  painter.drawControl(QStyle::CE_PushButtonBevel, option);
  const QRect inside = rect().adjusted(3, 3, -3, -3);
  const QPixmap shown = picture_.size().width() > inside.width() ||
                                picture_.size().height() > inside.height()
                            ? picture_.scaled(inside.size(), Qt::KeepAspectRatio,
                                              Qt::SmoothTransformation)
                            : picture_;
  painter.drawPixmap(inside.center() - QPoint(shown.width() / 2, shown.height() / 2), shown);
}

}  // namespace korvane
