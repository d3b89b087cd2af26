/*
 * Loads one picture per kind at construction, under the name StatementKindName gives, so the code
 * serves as index into the array.
 */
#include "script/ui/statement_icons.h"

#include <string>

#include "pictures.h"

namespace korvane {

StatementIcons::StatementIcons() {
  for (int code = 0; code < kStatementKindCount; ++code) {
    const std::string name(StatementKindName(static_cast<StatementKind>(code)));
    icons_[static_cast<std::size_t>(code)] = pictures::Load(name.c_str());
  }
}

const QPixmap& StatementIcons::Of(StatementKind kind) const {
  // An unknown code would index past the array's end, hence the fallback.
  const StatementKind shown = IsKnownKind(kind) ? kind : StatementKind::EMPTY;
  return icons_[static_cast<std::size_t>(shown)];
}

}  // namespace korvane
