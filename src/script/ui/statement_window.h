// StatementWindow: the command palette "Befehle", a small child window with a caption in the
// editor's statement space. Its client area shows the six command cells in two columns
// (DELAY, WAITFOR, PUTSTR; STARTLOG, STOPLOG, EMPTY) under the hand cursor "HAND"; a press on a
// cell starts the drag of that command. The caption moves the palette inside the space; it
// cannot be resized.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

#include "script/statement_kind.h"
#include "script/ui/palette_drag_target.h"
#include "script/ui/statement_icons.h"

namespace korvane {

class StatementWindow final : public QWidget {
 public:
  // The palette's size with its caption, and the caption's height.
  static constexpr QSize kSize{76, 132};
  static constexpr int kCaptionHeight = 18;
  static constexpr char kTitle[] = "Befehle";

  // `space` is the statement space; the drags go to `target`, which must outlive the palette.
  StatementWindow(QWidget* space, PaletteDragTarget& target);

  // The client area with the cells, below the caption.
  QWidget* Client() const { return client_; }
  QWidget* Caption() const { return caption_; }
  // A kind's cell in the client area's coordinates.
  static QRect CellRect(StatementKind kind);
  const StatementIcons& Icons() const { return icons_; }

 private:
  class CaptionBar;
  class Cells;

  PaletteDragTarget& target_;
  const StatementIcons icons_;
  QWidget* caption_ = nullptr;
  QWidget* client_ = nullptr;
};

}  // namespace korvane
