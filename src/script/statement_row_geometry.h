// Where the parts of a statement row lie in the statement list, in pixels of the list's client
// area. A row's origin (X, Y) is (OriginX, OriginY + 60 r) for the row r from the top; every
// part is given relative to it. The list draws from these and the hit test reads them, so a
// press hits exactly the statement box that is drawn.
#pragma once

namespace korvane::row_geometry {

// The distance between two rows.
inline constexpr int kRowPitch = 60;

// The statement box: (X, Y) to (X + 38, Y + 38), drawn with a 2-pixel black border and white
// inside; the kind's 32 x 32 icon at (X + 2, Y + 2).
inline constexpr int kBoxSize = 38;
inline constexpr int kBoxBorder = 2;
inline constexpr int kIconOffset = 2;
inline constexpr int kIconSize = 32;

// The connector to the next row: a vertical line at X + 19 from Y + 38 to Y + 60, drawn only
// when another row is drawn below.
inline constexpr int kConnectorX = 19;
inline constexpr int kConnectorTop = 38;
inline constexpr int kConnectorBottom = 60;

// The dotted link from the box to the value box: seven pixels at (X + 38 + 2 i, Y + 29).
inline constexpr int kLinkX = 38;
inline constexpr int kLinkY = 29;
inline constexpr int kLinkDots = 7;
inline constexpr int kLinkStep = 2;

// The value box: (X + 50, Y + 22) to (X + 172, Y + 37), 1-pixel black border, white inside;
// its text at (X + 52, Y + 23), at most 115 pixels wide.
inline constexpr int kValueBoxLeft = 50;
inline constexpr int kValueBoxTop = 22;
inline constexpr int kValueBoxRight = 172;
inline constexpr int kValueBoxBottom = 37;
inline constexpr int kValueTextX = 52;
inline constexpr int kValueTextY = 23;
inline constexpr int kValueTextWidth = 115;

// The selection frame: a dotted rectangle one pixel outside the box's top-left corner,
// (X - 1, Y - 1) to (X + 38, Y + 38).
inline constexpr int kSelectionOffset = -1;
inline constexpr int kSelectionSize = 39;

// Where the list starts: the statement column's left edge and the first row's top edge.
inline constexpr int kOriginX = 10;
inline constexpr int kOriginY = 10;
// The monitor's statement column leaves room for the pointer at its left.
inline constexpr int kMonitorOriginX = 39;
// The monitor's pointer, level with the first row.
inline constexpr int kPointerX = 2;
inline constexpr int kPointerY = 13;

}  // namespace korvane::row_geometry
