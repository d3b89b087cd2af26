// What the script windows' tests share: the pictures as drawn on white, the pixels of a widget
// as it shows them, typed text and the deletion of closed windows.
#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace korvane::testing {

// A 32 x 32 picture drawn on white, as the statement boxes and palette cells show it.
inline QImage OnWhite(const QPixmap& picture) {
  QImage image(picture.size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter(&image).drawPixmap(0, 0, picture);
  return image;
}

// What the widget shows.
inline QImage Shown(QWidget& widget) {
  return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Whether the area of `shown` at `at` holds exactly `expected`.
inline bool Holds(const QImage& shown, QPoint at, const QImage& expected) {
  return shown.copy(QRect(at, expected.size())) == expected;
}

// Whether `shown` has the picture's drawn pixels at `at` (its transparent ones show whatever
// is below).
inline bool ShowsPicture(const QImage& shown, QPoint at, const QPixmap& picture) {
  const QImage drawn = picture.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x) {
      const QRgb pixel = drawn.pixel(x, y);
      if (qAlpha(pixel) == 0) continue;
      if (shown.pixel(at.x() + x, at.y() + y) != (pixel | 0xFF000000)) return false;
    }
  return true;
}

// Deletes the windows that deleteLater() (a closed editor among them) has left for the event
// loop, and handles what their going posted.
inline void ProcessDeferredDeletes() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// Types the text into the widget key by key, as the keyboard would (any characters).
inline void TypeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(widget, &release);
  }
}

}  // namespace korvane::testing
