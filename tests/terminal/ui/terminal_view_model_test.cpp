#include "terminal/ui/terminal_view_model.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "recording_surface.h"
#include "session/session_state.h"
#include "support/recording_notices.h"
#include "support/recording_port_writer.h"
#include "terminal/received_char_pipeline.h"

namespace korvane {
namespace {

constexpr int kCharHeight = 14;
constexpr int kRow = kCharHeight + 2;
constexpr char kCr = 13;

// A terminal without a window: buffer, view logic, scroll bar and the pipeline that feeds
// them, in a window `rows` rows high (plus a few pixels that make no whole row).
struct Terminal {
  explicit Terminal(int16_t advance = 8, int rows = 10)
      : lines(LineBuffer::kTerminalLines, advance),
        view(lines, surface, &bar),
        pipeline(session, lines, view, notices, port) {
    view.SetFontMetrics(kCharHeight, advance);
    SetRows(rows);
  }

  void SetRows(int rows) { surface.height = rows * kRow + 5; }
  void Receive(std::string_view text) {
    for (char c : text) pipeline.HandleChar(static_cast<uint8_t>(c), true);
  }
  void Type(std::string_view text) {
    for (char c : text) pipeline.HandleChar(static_cast<uint8_t>(c), false);
  }
  // Lines "L0" to "L<n-1>", the last one without a line end: Count becomes n.
  void ReceiveLines(int n) {
    for (int i = 0; i < n; ++i) {
      if (i > 0) Receive(std::string(1, kCr));
      std::string line = "L";
      line += std::to_string(i);
      Receive(line);
    }
  }
  // The scroll bar's up arrow pressed and released: a line action, then the end of it.
  void PressUpArrow() {
    bar.Apply(ScrollAction::LineUp);
    view.OnScrollBarNotification();
    bar.Apply(ScrollAction::EndScroll);
    view.OnScrollBarNotification();
  }

  SessionState session;
  testing::RecordingSurface surface;
  ScrollBarState bar;
  LineBuffer lines;
  TerminalViewModel view;
  testing::RecordingNotices notices;
  testing::RecordingPortWriter port;
  ReceivedCharPipeline pipeline;
};

TEST(TerminalViewModelTest, EleventhLineInTenRowsScrollsUpOneRowAndAResizeShowsAll) {
  Terminal t;
  t.view.Paint();
  t.ReceiveLines(10);
  EXPECT_TRUE(t.surface.scrolls.empty());
  EXPECT_EQ(t.view.TopLine(), 0);

  t.surface.Clear();
  t.Receive("\r");
  EXPECT_EQ(t.lines.Count(), 11);
  EXPECT_EQ(t.view.TopLine(), 1);
  ASSERT_EQ(t.surface.scrolls, std::vector<int>{kRow});
  // The row that came free at the bottom, to the bottom of the client area.
  EXPECT_TRUE(t.surface.Repainted({0, 9 * kRow, 640, t.surface.height - 9 * kRow}));
  EXPECT_EQ(t.surface.repaint_all, 0);

  t.surface.Clear();
  t.Receive("X");
  EXPECT_TRUE(t.surface.Repainted({0, 9 * kRow, 8, kRow}));

  t.SetRows(20);
  const auto rows = t.view.Paint();
  EXPECT_EQ(t.view.TopLine(), 0);
  EXPECT_EQ(t.view.LineHeight(), kRow);
  ASSERT_EQ(rows.size(), 11u);
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(rows[i], (TerminalViewModel::PaintRow{static_cast<int16_t>(i), i * kRow}));
  }
  EXPECT_EQ(t.surface.beeps, 0);
}

TEST(TerminalViewModelTest, BackspaceRedrawsTheLineShorterAndWipesAfterItsEnd) {
  struct Case {
    int16_t advance;
    PixelRect wiped;  // at least 10 pixels, at least one character
  };
  const Case cases[] = {{8, {8, 0, 10, kRow}}, {12, {12, 0, 12, kRow}}};
  for (const Case& c : cases) {
    Terminal t(c.advance);
    t.view.OnFocusGained();
    t.Receive("ab");
    t.surface.Clear();
    t.Receive("\b");
    EXPECT_EQ(t.lines.Line(0), "a");
    EXPECT_TRUE(t.surface.Repainted({0, 0, c.advance, kRow})) << c.advance;
    EXPECT_TRUE(t.surface.Repainted(c.wiped)) << c.advance;
    EXPECT_EQ(t.view.CaretX(), c.advance);
    EXPECT_EQ(t.view.CaretState().x, c.advance);
  }
}

TEST(TerminalViewModelTest, LineEndIntoTheFullBufferRepaintsEverything) {
  Terminal t;
  t.view.OnFocusGained();
  t.Receive(std::string(999, kCr));
  t.Receive("abc");
  t.surface.Clear();
  t.Receive("\r");  // the 1000th line still scrolls
  EXPECT_EQ(t.lines.Count(), 1000);
  EXPECT_EQ(t.surface.scrolls.size(), 1u);
  EXPECT_EQ(t.surface.repaint_all, 0);

  t.Receive("abc");
  t.surface.Clear();
  t.Receive("\r");
  EXPECT_EQ(t.lines.Count(), 1000);
  EXPECT_EQ(t.surface.repaint_all, 1);
  EXPECT_TRUE(t.surface.scrolls.empty());
  // The caret goes to the start of the new, empty last line.
  t.view.Paint();
  EXPECT_EQ(t.view.CaretX(), 0);
  EXPECT_EQ(t.view.CaretState().x, 0);
  EXPECT_EQ(t.view.CaretState().y, 9 * kRow);

  // A character on that line is drawn in place.
  t.surface.Clear();
  t.Receive("z");
  EXPECT_EQ(t.surface.repaint_all, 0);
  EXPECT_TRUE(t.surface.Repainted({0, 9 * kRow, 8, kRow}));
}

TEST(TerminalViewModelTest, UpArrowFreezesTheViewAndItsEndShowsFromTheThumb) {
  Terminal t;
  t.view.Paint();
  t.ReceiveLines(30);
  EXPECT_EQ(t.view.TopLine(), 20);
  EXPECT_EQ(t.bar.RangeMax(), 20);
  EXPECT_EQ(t.bar.Position(), 20);

  t.surface.Clear();
  t.bar.Apply(ScrollAction::LineUp);
  t.view.OnScrollBarNotification();
  // Frozen on the lines shown; nothing is repainted yet.
  EXPECT_EQ(t.view.ScrollBackTop(), 20);
  EXPECT_EQ(t.surface.repaint_all, 0);
  EXPECT_EQ(t.bar.Position(), 19);

  t.bar.Apply(ScrollAction::EndScroll);
  t.view.OnScrollBarNotification();
  EXPECT_EQ(t.view.ScrollBackTop(), 19);
  EXPECT_EQ(t.surface.repaint_all, 1);
  const auto rows = t.view.Paint();
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows.front().line, 19);
  EXPECT_EQ(rows.back().line, 28);

  // Another notification at the same position repaints nothing; a move does.
  t.view.OnScrollBarNotification();
  EXPECT_EQ(t.surface.repaint_all, 1);
  t.bar.Apply(ScrollAction::PageUp);
  t.view.OnScrollBarNotification();
  EXPECT_EQ(t.view.ScrollBackTop(), 9);
  EXPECT_EQ(t.surface.repaint_all, 2);
}

TEST(TerminalViewModelTest, ScrollingWhenEverythingFitsKeepsFollowing) {
  Terminal t;
  t.view.Paint();
  t.ReceiveLines(5);
  t.PressUpArrow();
  EXPECT_TRUE(t.view.IsFollowing());
  EXPECT_EQ(t.surface.repaint_all, 0);
}

TEST(TerminalViewModelTest, FocusReturnsToTheNewestLinesWithTheCaretAtTheEnd) {
  Terminal t;
  t.view.Paint();
  t.ReceiveLines(30);
  t.PressUpArrow();
  ASSERT_EQ(t.view.ScrollBackTop(), 19);

  t.surface.Clear();
  t.view.OnFocusGained();
  EXPECT_TRUE(t.view.IsFollowing());
  EXPECT_EQ(t.bar.Position(), 20);  // Count - 1, limited to the range
  EXPECT_EQ(t.surface.repaint_all, 1);
  const auto rows = t.view.Paint();
  EXPECT_EQ(rows.front().line, 20);
  EXPECT_EQ(rows.back().line, 29);
  ASSERT_TRUE(t.view.CaretState().exists);
  EXPECT_EQ(t.view.CaretState().x, 3 * 8);  // after "L29"
  EXPECT_EQ(t.view.CaretState().y, 9 * kRow);

  // Losing the focus keeps the caret's x and removes the caret.
  t.view.OnFocusLost();
  EXPECT_FALSE(t.view.CaretState().exists);
  EXPECT_EQ(t.view.CaretX(), 3 * 8);
}

TEST(TerminalViewModelTest, TextWhileScrolledBackIsStoredUndrawnAndShownOnReturn) {
  Terminal t;
  t.view.Paint();
  t.ReceiveLines(30);
  t.PressUpArrow();

  t.surface.Clear();
  t.Receive("\rNEW");
  t.Type("x");  // local echo is on: stored, but not sent while scrolled back
  EXPECT_EQ(t.lines.Count(), 31);
  EXPECT_EQ(t.lines.Line(30), "NEWx");
  EXPECT_TRUE(t.surface.scrolls.empty());
  EXPECT_TRUE(t.surface.repaints.empty());
  EXPECT_EQ(t.surface.repaint_all, 0);
  EXPECT_TRUE(t.port.Bytes().empty());
  // The thumb went back to the bottom; the view stays.
  EXPECT_EQ(t.bar.Position(), t.bar.RangeMax());
  EXPECT_EQ(t.view.ScrollBackTop(), 19);

  t.view.OnFocusGained();
  const auto rows = t.view.Paint();
  EXPECT_EQ(t.view.TopLine(), 21);
  EXPECT_EQ(rows.back().line, 30);
  EXPECT_EQ(t.view.CaretState().x, 4 * 8);  // after "NEWx"
  EXPECT_EQ(t.view.CaretState().y, 9 * kRow);
}

TEST(TerminalViewModelTest, ScrollingBackAgainToTheSamePositionRepaints) {
  Terminal t;
  t.view.Paint();
  t.ReceiveLines(30);
  t.PressUpArrow();
  t.view.OnFocusGained();
  t.view.Paint();
  t.surface.Clear();
  // The same press again: the thumb lands where it was last time, but the view shows the
  // newest lines, so it must move.
  t.PressUpArrow();
  EXPECT_EQ(t.view.ScrollBackTop(), 19);
  EXPECT_EQ(t.surface.repaint_all, 1);
}

TEST(TerminalViewModelTest, PaintRowsBeyondTheBufferBeepAndStayEmpty) {
  Terminal t;
  t.view.Paint();
  t.ReceiveLines(30);
  t.PressUpArrow();  // rows from 19
  t.SetRows(20);     // taller without returning to following
  const auto rows = t.view.Paint();
  ASSERT_EQ(rows.size(), 20u);
  EXPECT_EQ(rows[10].line, 29);
  for (size_t i = 11; i < rows.size(); ++i) EXPECT_EQ(rows[i].line, -1);
  EXPECT_EQ(t.surface.beeps, 9);

  // The main window's size change returns to following.
  t.view.FollowNewestLines();
  EXPECT_TRUE(t.view.IsFollowing());
  EXPECT_EQ(t.view.Paint().front().line, 10);
}

}  // namespace
}  // namespace korvane
