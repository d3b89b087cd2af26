// Where a command dragged from the palette goes: the editor frame. The palette starts the drag
// with the kind and the screen point of the cell's icon; the frame then follows the mouse and
// ends the drag where the button is released. While the frame holds the mouse they reach it
// directly; the palette hands on what still arrives at it.
#pragma once

#include <QPoint>

#include "script/statement_kind.h"

namespace korvane {

class PaletteDragTarget {
 public:
  virtual ~PaletteDragTarget() = default;
  virtual void StartDrag(StatementKind kind, QPoint screenPoint) = 0;
  virtual bool Dragging() const = 0;
  virtual void MoveDrag(QPoint screenPoint) = 0;
  virtual void EndDrag(QPoint screenPoint) = 0;
};

}  // namespace korvane
