// The buttons of the program's dialogs: OK with its green tick and the text "OK", Cancel with
// its red cross and the text "Abbrechen", and a button that shows a picture only (the About
// dialog's start-up picture).
#pragma once

#include <QPixmap>
#include <QPushButton>

namespace korvane {

// A button with a mark and a text whose font shrinks, when the button is narrower than they
// need, until both fit (down to a smallest size that stays readable).
class MarkedButton : public QPushButton {
 public:
  MarkedButton(const char* picture, const QString& text, QWidget* parent);

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

class OkButton final : public MarkedButton {
 public:
  explicit OkButton(QWidget* parent);
};

class CancelButton final : public MarkedButton {
 public:
  explicit CancelButton(QWidget* parent);
};

class PictureButton final : public QPushButton {
 public:
  PictureButton(QWidget* parent, const QPixmap& picture);
  const QPixmap& Picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap picture_;
};

}  // namespace korvane
