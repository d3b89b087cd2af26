// The pictures of the six statement kinds, 32 x 32 each, from the program's resources under
// the kinds' names ("DELAY", "WAITFOR", "PUTSTR", "STARTLOG", "STOPLOG", "EMPTY"). The palette,
// the statement rows and the drag picture all take a kind's picture from here.
#pragma once

#include <QPixmap>
#include <array>

#include "script/statement_kind.h"

namespace korvane {

class StatementIcons {
 public:
  // Loads the six pictures; needs a QGuiApplication.
  StatementIcons();

  // The picture of a kind; a code above 5 shows as EMPTY.
  const QPixmap& Of(StatementKind kind) const;

 private:
  std::array<QPixmap, kStatementKindCount> icons_;
};

}  // namespace korvane
