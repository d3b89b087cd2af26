#include "terminal/text_search.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace korvane {
namespace {

// A screen of three rows that has sent two lines into its scroll-back: text rows 0 to 4 hold
// "Gruß an Alle", "alles klar", "日本 alle", "", "".
class TextSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen.SetLineCharset(LineCharset::Utf8);
    screen.Feed("Gru\xC3\x9F an Alle\r\nalles klar\r\n\xE6\x97\xA5\xE6\x9C\xAC alle\r\n\r\n");
    ASSERT_EQ(screen.ScrollbackCount(), 2);
  }
  AnsiScreen screen{3, 20};
};

TEST_F(TextSearchTest, FindsBackAndForthRoundTheEndsInEitherCase) {
  const TextRows rows = RowsOf(screen);
  const struct {
    const char* name;
    SearchDirection direction;
    std::optional<TextMatch> from;
    TextMatch found;
  } cases[] = {
      // Back from the newest end: the wide characters before it count two cells each.
      {"the newest first", SearchDirection::Older, std::nullopt, {2, 5, 9}},
      {"older", SearchDirection::Older, TextMatch{2, 5, 9}, {1, 0, 4}},
      {"older again, in either case", SearchDirection::Older, TextMatch{1, 0, 4}, {0, 8, 12}},
      {"round to the newest", SearchDirection::Older, TextMatch{0, 8, 12}, {2, 5, 9}},
      {"the oldest first", SearchDirection::Newer, std::nullopt, {0, 8, 12}},
      {"newer", SearchDirection::Newer, TextMatch{0, 8, 12}, {1, 0, 4}},
      {"round to the oldest", SearchDirection::Newer, TextMatch{2, 5, 9}, {0, 8, 12}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindText(rows, "ALLE", c.direction, c.from), c.found);
  }
  EXPECT_EQ(FindText(rows, "GRUSS", SearchDirection::Older), std::nullopt);
  EXPECT_EQ(FindText(rows, "gruß", SearchDirection::Older), (TextMatch{0, 0, 4}));
  EXPECT_EQ(FindText(rows, "本", SearchDirection::Newer), (TextMatch{2, 2, 4}));
  EXPECT_EQ(FindText(rows, "", SearchDirection::Newer), std::nullopt);
  // The only match is found again from itself.
  EXPECT_EQ(FindText(rows, "klar", SearchDirection::Newer, TextMatch{1, 6, 10}),
            (TextMatch{1, 6, 10}));
}

TEST_F(TextSearchTest, TheTextOfTheRowsLeavesOutWhatNothingWasWrittenTo) {
  EXPECT_EQ(RowsText(RowsOf(screen)), "Gruß an Alle\nalles klar\n日本 alle\n");
  LineBuffer lines(5, 8);
  int16_t width = 0;
  for (char c : std::string("eins\rzwei \xFC\r\r")) lines.AddChar(c, width);
  const TextRows rows = RowsOf(lines);
  EXPECT_EQ(RowsText(rows), "eins\nzwei ü\n");
  EXPECT_EQ(FindText(rows, "Ü", SearchDirection::Older), (TextMatch{1, 5, 6}));
}

}  // namespace
}  // namespace korvane
