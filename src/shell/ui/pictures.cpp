#include "shell/ui/pictures.h"

#include <QFile>
#include <QPainter>

namespace korvane {

namespace {

// Where the resource file keeps a picture.
QString PicturePath(const QString& name) {
  return QStringLiteral(":/pictures/") + name;
}

}  // namespace

QPixmap LoadPicture(const QString& name, QSize fallbackSize) {
  QPixmap picture(PicturePath(name));
  if (!picture.isNull()) return picture;

  // A grey frame with a cross: clearly a missing picture, in the size the picture would have.
  QPixmap standIn(fallbackSize);
  standIn.fill(Qt::transparent);
  QPainter painter(&standIn);
  painter.setPen(Qt::darkGray);
  painter.drawRect(0, 0, fallbackSize.width() - 1, fallbackSize.height() - 1);
  painter.drawLine(0, 0, fallbackSize.width() - 1, fallbackSize.height() - 1);
  painter.drawLine(0, fallbackSize.height() - 1, fallbackSize.width() - 1, 0);
  return standIn;
}

}  // namespace korvane
