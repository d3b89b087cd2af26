/*
 * Draws push buttons that carry a picture with a caption, or a picture alone. MarkedButton
 * measures its content for two arrangements, the mark beside the text or above it, and picks one
 * for a given size; FittedPlace and LayOut both build on that choice, so the room asked for and
 * the drawing agree. Painting lets the style draw a bare bevel and puts the content on top.
 * PictureButton does the same, but shrinks its picture instead of choosing an arrangement.
 */
#include "toolkit/dialog_buttons.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

#include "pictures.h"

namespace korvane {

namespace {
constexpr QSize kMarkSize(16, 16);
// Pixels between the button's edge and its content (the bevel and a pixel of air), and
// between the mark and the text beside or below it.
constexpr int kPadding = 3;
constexpr int kGapBeside = 3;
constexpr int kGapAbove = 1;
}  // namespace

MarkedButton::MarkedButton(const char* picture, const QString& text, QWidget* parent)
    : QPushButton(QIcon(pictures::Load(picture, kMarkSize)), text, parent) {
  // ContentSize and LayOut read the mark's size back from iconSize(), so it has to match the
  // picture loaded above.
  setIconSize(kMarkSize);
}

// For a text 40 wide and 13 high with the 16 pixel mark, Beside needs 6 + 16 + 3 + 40 = 65 by 22
// and Above needs 46 by 6 + 16 + 1 + 13 = 36.
QSize MarkedButton::ContentSize(Arrangement arrangement) const {
  const QFontMetrics metrics(font());
  const int textWidth = metrics.horizontalAdvance(text());
  const int textHeight = metrics.height();
  const QSize mark = iconSize();
  if (arrangement == Arrangement::Beside) {
    return {2 * kPadding + mark.width() + kGapBeside + textWidth,
            2 * kPadding + std::max(mark.height(), textHeight)};
  }
  return {2 * kPadding + std::max(mark.width(), textWidth),
          2 * kPadding + mark.height() + kGapAbove + textHeight};
}

// Beside wins when it fits both ways. Above is checked for height only, since FittedPlace can add
// width but not height; when it is too tall as well, Beside is the fallback. With needs of 65 by
// 22 and 46 by 36, a 50 by 40 button gets Above and a 50 by 25 one gets Beside.
MarkedButton::Arrangement MarkedButton::ArrangementFor(const QSize& size) const {
  const QSize beside = ContentSize(Arrangement::Beside);
  const QSize above = ContentSize(Arrangement::Above);
  if (beside.width() <= size.width() && beside.height() <= size.height()) {
    return Arrangement::Beside;
  }
  return above.height() <= size.height() ? Arrangement::Above : Arrangement::Beside;
}

// Widens a place that is too narrow around its centre, then shifts it back inside the parent. If
// 65 pixels are needed at x 150, width 50, in a parent 200 wide, centring gives x 142 and the
// clamp 135.
QRect MarkedButton::FittedPlace(const QRect& place) const {
  const int needed = ContentSize(ArrangementFor(place.size())).width();
  if (needed <= place.width()) return place;
  QRect fitted(0, place.y(), needed, place.height());
  fitted.moveCenter(QPoint(place.center().x(), place.center().y()));
  if (const QWidget* parent = parentWidget(); parent != nullptr && parent->width() > 0) {
    const int right = parent->width() - fitted.width();
    // The inner max keeps the clamp's bounds in order when the parent is narrower than the button,
    // which then starts at 0.
    fitted.moveLeft(std::clamp(fitted.left(), 0, std::max(0, right)));
  }
  return fitted;
}

// Centres mark and text as one block; content larger than the button overflows on both sides.
void MarkedButton::LayOut(const QSize& size, QRect& mark, QRect& label) const {
  const QFontMetrics metrics(font());
  const QSize textSize(metrics.horizontalAdvance(text()), metrics.height());
  const QSize markSize = iconSize();
  const QRect inside = QRect(QPoint(0, 0), size);
  if (ArrangementFor(size) == Arrangement::Beside) {
    const int width = markSize.width() + kGapBeside + textSize.width();
    const int left = inside.left() + (inside.width() - width) / 2;
    mark = QRect(QPoint(left, (inside.height() - markSize.height()) / 2), markSize);
    // QRect::right() is the last pixel inside the rectangle, hence the + 1; bottom() below works
    // the same way.
    label = QRect(QPoint(mark.right() + 1 + kGapBeside, (inside.height() - textSize.height()) / 2),
                  textSize);
  } else {
    const int height = markSize.height() + kGapAbove + textSize.height();
    const int top = inside.top() + (inside.height() - height) / 2;
    mark = QRect(QPoint((inside.width() - markSize.width()) / 2, top), markSize);
    label = QRect(QPoint((inside.width() - textSize.width()) / 2, mark.bottom() + 1 + kGapAbove),
                  textSize);
  }
}

QRect MarkedButton::MarkRect() const {
  QRect mark, text;
  LayOut(size(), mark, text);
  return mark;
}

QRect MarkedButton::TextRect() const {
  QRect mark, text;
  LayOut(size(), mark, text);
  return text;
}

void MarkedButton::paintEvent(QPaintEvent*) {
  // The bevel as the style draws it (pressed, default and focus states included), then the
  // mark and the text at their places.
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text.clear();
  option.icon = QIcon();
  painter.drawControl(QStyle::CE_PushButtonBevel, option);
  QRect mark, text;
  LayOut(size(), mark, text);
  const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
  painter.drawPixmap(mark, icon().pixmap(iconSize(), mode));
  painter.setFont(font());
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  // The local rectangle hides the text() method, so the caption needs this->.
  painter.drawText(text, Qt::AlignCenter | Qt::TextSingleLine, this->text());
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
  // The frame takes 3 pixels on each side: a 30 by 30 button leaves 24 by 24, where a 40 by 20
  // picture shrinks to 24 by 12. A smaller picture is not enlarged.
  const QRect inside = rect().adjusted(3, 3, -3, -3);
  const QPixmap shown =
      picture_.size().width() > inside.width() || picture_.size().height() > inside.height()
          ? picture_.scaled(inside.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
          : picture_;
  painter.drawPixmap(inside.center() - QPoint(shown.width() / 2, shown.height() / 2), shown);
}

}  // namespace korvane
