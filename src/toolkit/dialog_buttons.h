// The buttons of the program's dialogs: OK with its green tick and the text "OK", Cancel with
// its red cross and the text "Abbrechen", and a button that shows a picture only (the About
// dialog's start-up picture).
#pragma once

#include <QPixmap>
#include <QPushButton>
#include <cstdint>

namespace korvane {

// A button with a mark and a text in the dialog's font, neither ever shrunk. The mark stands
// beside the text; on a button too narrow for that but high enough, above it. A table's place
// that is too narrow for the text and its mark either way gives the button the width they need,
// about the place's centre (FittedPlace): "Abbrechen" beside its cross is wider than the
// Cancel places of the old tables in any face of the dialog face's class.
class MarkedButton : public QPushButton {
 public:
  enum class Arrangement : uint8_t { Beside, Above };

  MarkedButton(const char* picture, const QString& text, QWidget* parent);

  // The smallest button that holds the mark and the text so arranged, bevel included.
  QSize ContentSize(Arrangement arrangement) const;
  // How a button of `size` shows its mark and text: beside where they fit so, above where only
  // that fits, else whichever the height allows.
  Arrangement ArrangementFor(const QSize& size) const;
  // Where the mark and the text are drawn at the button's present size, in its coordinates.
  QRect MarkRect() const;
  QRect TextRect() const;
  // The rectangle the button takes for the table's place `place` in its parent: the place, as
  // wide as the content needs when it is narrower, about the same centre and kept inside the
  // parent. Its height is the place's.
  QRect FittedPlace(const QRect& place) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The mark and the text at `size`.
  void LayOut(const QSize& size, QRect& mark, QRect& label) const;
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
