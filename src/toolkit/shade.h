// The grey shades of the program's dialogs, drawn by the program itself: a recessed frame
// around a group of controls (with its caption inside, at the top left, where the table gives
// one), and the sunken lines that part a dialog's buttons from its fields.
#pragma once

#include <QString>
#include <QWidget>

namespace korvane {

class ShadeFrame final : public QWidget {
 public:
  // The caption's distance from the frame's left and top edges.
  static constexpr int kCaptionIndent = 5;
  static constexpr int kCaptionTop = 3;

  explicit ShadeFrame(QWidget* parent, const QString& caption = {});
  const QString& Caption() const { return caption_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
};

class ShadeLine final : public QWidget {
 public:
  enum class Direction { Horizontal, Vertical };
  ShadeLine(QWidget* parent, Direction direction);
  Direction Along() const { return direction_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Direction direction_;
};

}  // namespace korvane
