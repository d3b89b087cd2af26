#include "pictures.h"

#include <QPainter>

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitKorvaneResource() {
  Q_INIT_RESOURCE(korvane);
}

namespace korvane::pictures {

QString Path(const char* name) {
  return QString::fromLatin1(kPrefix) + QString::fromLatin1(name);
}

QPixmap Load(const char* name, QSize fallbackSize) {
  QPixmap picture(Path(name));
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

QCursor HandCursor() {
  return QCursor(QPixmap(Path("HAND")), kHandHotX, kHandHotY);
}

void Init() {
  InitKorvaneResource();
}

}  // namespace korvane::pictures
