#include "script/statement_palette.h"

namespace korvane::palette {

std::optional<StatementKind> KindAt(int x, int y) {
  const int dx = x - kIconOffset;
  const int dy = y - kIconOffset;
  const int column = dx <= kCellPitch ? 0 : 1;
  // Division truncates toward zero, so the two lines above the first icon count as row 0.
  const int row = dy / kCellPitch;
  if (row < 0 || row > kRows - 1) return std::nullopt;
  return KindOf({column, row});
}

}  // namespace korvane::palette
