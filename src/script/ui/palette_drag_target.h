// Where a command dragged from the palette goes: the editor frame. The palette starts the drag
// with the kind and the screen point of the cell's icon. The palette holds the mouse from the
// press to the release, wherever the mouse goes, and hands each move and the release on; the
// frame follows the mouse with the drag picture and ends the drag where the button is
// released.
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
