// StatementSpace: the plain area right of the editor's scroll bar, in the workspace colour, in
// which the palette "Befehle" sits and can be moved.
#pragma once

#include <QWidget>

namespace korvane {

class StatementSpace final : public QWidget {
 public:
  explicit StatementSpace(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace korvane
