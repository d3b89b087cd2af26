// The buttons of the program's dialogs: OK with its green tick and the text "OK", Cancel with
// its red cross and the text "Abbrechen", and a button that shows a picture only (the About
// dialog's start-up picture).
#pragma once

#include <QPixmap>
#include <QPushButton>

namespace korvane {

class OkButton final : public QPushButton {
 public:
  explicit OkButton(QWidget* parent);
};

class CancelButton final : public QPushButton {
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
