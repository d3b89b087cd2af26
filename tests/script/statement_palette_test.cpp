// Which command a press on the palette picks up: the two columns split just past the first
// icon, the rows every 37 pixels from the icons' top edge, nothing below the third row.
#include "script/statement_palette.h"

#include <gtest/gtest.h>

#include <optional>

namespace korvane {
namespace {

TEST(StatementPaletteTest, APressPicksTheKindOfItsCell) {
  using K = StatementKind;
  const struct {
    int x, y;
    std::optional<K> kind;
  } cases[] = {
      {0, 0, K::DELAY},     {39, 38, K::DELAY},      {40, 0, K::STARTLOG},
      {20, 39, K::WAITFOR}, {60, 60, K::STOPLOG},    {20, 110, K::PUTSTR},
      {75, 112, K::EMPTY},  {20, 113, std::nullopt}, {60, 150, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(palette::KindAt(c.x, c.y), c.kind) << c.x << ", " << c.y;
  }
}

TEST(StatementPaletteTest, EachKindHasTheCellThatPicksItUp) {
  for (int code = 0; code < kStatementKindCount; ++code) {
    const auto kind = static_cast<StatementKind>(code);
    const palette::Cell cell = palette::CellOf(kind);
    const int iconX = palette::kCellPitch * cell.column + palette::kIconOffset;
    const int iconY = palette::kCellPitch * cell.row + palette::kIconOffset;
    EXPECT_EQ(palette::KindAt(iconX + 16, iconY + 16), kind) << code;
  }
  EXPECT_EQ(palette::CellOf(StatementKind::STOPLOG).column, 1);
  EXPECT_EQ(palette::CellOf(StatementKind::STOPLOG).row, 1);
}

}  // namespace
}  // namespace korvane
