// The command palette "Befehle" without a window system: six cells in two columns of three, in
// pixels of the palette's client area. The cell in column k and row r (both from 0) holds the
// kind 3 k + r: DELAY, WAITFOR, PUTSTR down the first column, STARTLOG, STOPLOG, EMPTY down the
// second. Its box is (37 k, 37 r) to (37 k + 38, 37 r + 38) with a 2-pixel border, so
// neighbouring cells share their border, and its icon is at (37 k + 2, 37 r + 2).
#pragma once

#include <optional>

#include "script/statement_kind.h"

namespace korvane::palette {

inline constexpr int kColumns = 2;
inline constexpr int kRows = 3;
inline constexpr int kCellPitch = 37;
inline constexpr int kCellSize = 38;
inline constexpr int kIconOffset = 2;
// The palette's client area holds the six cells with their borders.
inline constexpr int kClientWidth = kCellPitch * (kColumns - 1) + kCellSize;
inline constexpr int kClientHeight = kCellPitch * (kRows - 1) + kCellSize;

struct Cell {
  int column;
  int row;
};

// The cell of a kind (0 to 5).
constexpr Cell CellOf(StatementKind kind) {
  const int code = static_cast<int>(kind);
  return {code / kRows, code % kRows};
}

constexpr StatementKind KindOf(Cell cell) {
  return static_cast<StatementKind>(cell.column * kRows + cell.row);
}

// The kind a press at the point picks up: the column from the x just past the first icon's
// left edge (x - 2 up to 37 is the first column, beyond it the second), the row from
// (y - 2) div 37. Nothing below the third row.
std::optional<StatementKind> KindAt(int x, int y);

}  // namespace korvane::palette
