#include "toolkit/dialog_buttons.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "pictures.h"

namespace korvane {

namespace {
constexpr QSize kMarkSize(16, 16);
}  // namespace

OkButton::OkButton(QWidget* parent)
    : QPushButton(QIcon(pictures::Load("CHECK", kMarkSize)), QStringLiteral("OK"), parent) {
  setIconSize(kMarkSize);
}

CancelButton::CancelButton(QWidget* parent)
    : QPushButton(QIcon(pictures::Load("CROSS", kMarkSize)), QStringLiteral("Abbrechen"), parent) {
  setIconSize(kMarkSize);
}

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
