// The ANSI display's core against vttest, a VT100 test program nobody on this project wrote: vttest
// runs on a pseudo-terminal of 24 by 80, its output goes through the feed into the screen, the
// screen's answers go back, and the test drives its menus with keys. Each check waits for text
// on the screen, never for a time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

#include "terminal/ansi_cell.h"
#include "terminal/ansi_feed.h"
#include "terminal/ansi_screen.h"

namespace korvane {
namespace {

constexpr const char* kVttest = "/usr/bin/vttest";
constexpr int kRows = 24;
constexpr int kColumns = 80;
// How long one screen may take to come: generous, for a loaded machine.
constexpr std::chrono::seconds kScreenWait{30};

// vttest on the far end of a pseudo-terminal, its output shown on an ANSI screen.
class VttestOnScreen {
 public:
  VttestOnScreen() : screen_(kRows, kColumns), feed_(screen_) {
    winsize size{};
    size.ws_row = kRows;
    size.ws_col = kColumns;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      setenv("TERM", "vt100", 1);
      execl(kVttest, "vttest", "24x80", static_cast<char*>(nullptr));
      _exit(127);
    }
    screen_.SetAnswerSink([this](std::string_view answer) { Send(answer); });
  }
  ~VttestOnScreen() {
    if (master_ >= 0) close(master_);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  VttestOnScreen(const VttestOnScreen&) = delete;
  VttestOnScreen& operator=(const VttestOnScreen&) = delete;

  bool Started() const { return pid_ > 0 && master_ >= 0; }

  void Send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = write(master_, bytes.data(), bytes.size());
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
  }

  std::string Row(int row) const { return screen_.RowText(row, 0, screen_.Columns()); }
  const AnsiScreen& Screen() const { return screen_; }
  std::string Text() const {
    std::string text;
    for (int r = 0; r < kRows; ++r) text += Row(r) + "\n";
    return text;
  }

  // Shows what vttest sends until `done` holds for the screen (true) or the wait runs out.
  bool WaitFor(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + kScreenWait;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return done();
      for (ssize_t i = 0; i < n; ++i) feed_.Take(static_cast<uint8_t>(buffer[i]), true);
      feed_.Flush();
      CountPrompts(std::string_view(buffer, static_cast<size_t>(n)));
    }
    return true;
  }
  bool WaitForText(const std::string& wanted) {
    return WaitFor([&] { return Text().find(wanted) != std::string::npos; });
  }

  // Presses RETURN at the prompt of a screen and waits for the next screen's prompt: vttest
  // throws away what was typed ahead, and screens in a row may look alike.
  bool NextScreen() {
    const int seen = prompts_;
    Send("\r");
    return WaitFor([&] { return prompts_ > seen; });
  }
  // Waits for the first prompt after keys sent at a menu.
  bool Choose(std::string_view keys) {
    const int seen = prompts_;
    Send(keys);
    return WaitFor([&] { return prompts_ > seen; });
  }

 private:
  // Counts vttest's prompts "Push <RETURN>" in its output, also across reads.
  void CountPrompts(std::string_view output) {
    static constexpr std::string_view kPrompt = "Push <RETURN>";
    tail_ += output;
    for (size_t at = tail_.find(kPrompt); at != std::string::npos;
         at = tail_.find(kPrompt, at + kPrompt.size())) {
      ++prompts_;
    }
    // Too short to hold a whole prompt, long enough for the start of one the next read ends.
    const size_t keep = kPrompt.size() - 1;
    if (tail_.size() > keep) tail_.erase(0, tail_.size() - keep);
  }

  int prompts_ = 0;
  std::string tail_;
  AnsiScreen screen_;
  AnsiFeed feed_;
  int master_ = -1;
  pid_t pid_ = -1;
};

class VttestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(kVttest, X_OK) != 0) GTEST_SKIP() << "vttest is not installed";
    ASSERT_TRUE(vttest.Started());
    ASSERT_TRUE(vttest.WaitForText("Enter choice number")) << vttest.Text();
  }

  VttestOnScreen vttest;
};

// Menu 1, the first screen: a border of *'s with one of +'s inside it, and in the middle a
// frame of E's around the text.
TEST_F(VttestTest, TheFirstCursorMovementScreenHasItsBorderAndFrame) {
  const std::string stars(kColumns, '*');
  const std::string pluses = "*" + std::string(kColumns - 2, '+') + "*";
  const std::string es =
      "*+" + std::string(8, ' ') + std::string(60, 'E') + std::string(8, ' ') + "+*";
  const auto complete = [&] {
    if (vttest.Row(0) != stars || vttest.Row(kRows - 1) != stars) return false;
    if (vttest.Row(1) != pluses || vttest.Row(kRows - 2) != pluses) return false;
    if (vttest.Row(8) != es || vttest.Row(15) != es) return false;
    for (int r = 2; r < kRows - 2; ++r) {
      const std::string row = vttest.Row(r);
      if (row.size() != kColumns || row.substr(0, 2) != "*+" || row.substr(kColumns - 2) != "+*")
        return false;
      if (r > 8 && r < 15 && (row[10] != 'E' || row[69] != 'E')) return false;
    }
    return vttest.Text().find("Push <RETURN>") != std::string::npos;
  };
  vttest.Send("1\r");
  EXPECT_TRUE(vttest.WaitFor(complete)) << vttest.Text();
  EXPECT_NE(vttest.Row(10).find("The screen should be cleared"), std::string::npos);
}

// Menu 1, the fifth and sixth screens: controls inside escape sequences, and parameters with
// more leading zeros than any number needs digits.
TEST_F(VttestTest, ControlsAndLeadingZerosInsideSequences) {
  ASSERT_TRUE(vttest.Choose("1\r"));
  for (int screen = 2; screen <= 5; ++screen) ASSERT_TRUE(vttest.NextScreen()) << screen;
  ASSERT_TRUE(vttest.WaitForText("Below should be four identical lines:")) << vttest.Text();
  for (int r = 3; r <= 6; ++r) EXPECT_EQ(vttest.Row(r), "A B C D E F G H I") << vttest.Text();

  ASSERT_TRUE(vttest.NextScreen());
  ASSERT_TRUE(vttest.WaitForText("Test of leading zeros in ESC sequences.")) << vttest.Text();
  EXPECT_EQ(vttest.Row(3), "This is a correct sentence") << vttest.Text();
}

// Menu 2, the first two screens: three full lines of *'s by auto-wrap, then two lines of *'s on
// tab stops that look the same.
TEST_F(VttestTest, TheScreenFeaturesWrapAroundAndTabStops) {
  const std::string stars(kColumns, '*');
  vttest.Send("2\r");
  EXPECT_TRUE(vttest.WaitFor([&] {
    return vttest.Row(0) == stars && vttest.Row(1) == stars && vttest.Row(2) == stars &&
           vttest.Text().find("(Test of WRAP AROUND mode setting.)") != std::string::npos;
  })) << vttest.Text();
  EXPECT_EQ(vttest.Row(3), "") << "no line of *'s more";

  vttest.Send("\r");
  ASSERT_TRUE(vttest.WaitForText("should look the same. Push <RETURN>")) << vttest.Text();
  const std::string tabs = vttest.Row(0);
  EXPECT_EQ(vttest.Row(1), tabs);
  EXPECT_EQ(std::count(tabs.begin(), tabs.end(), '*'), 13) << tabs;
  EXPECT_EQ(tabs.substr(0, 13), "      *     *") << "a star on every sixth column";
}

// Menu 6: vttest asks the screen for its status, the cursor's place and what it is, and the
// screen's answers satisfy it.
TEST_F(VttestTest, TheScreenAnswersStatusCursorAndAttributeQueries) {
  vttest.Send("6\r");
  ASSERT_TRUE(vttest.WaitForText("Menu 6: Terminal Reports/Responses")) << vttest.Text();
  vttest.Send("3\r");
  ASSERT_TRUE(vttest.WaitForText("Push <RETURN>")) << vttest.Text();
  EXPECT_NE(vttest.Text().find("Report is: <27> [ 0 n  -- means \"TERMINAL OK\""),
            std::string::npos)
      << vttest.Text();
  EXPECT_NE(vttest.Text().find("Report is: <27> [ 5 ; 1 R  -- OK"), std::string::npos)
      << vttest.Text();

  vttest.Send("\r");
  ASSERT_TRUE(vttest.WaitForText("Menu 6: Terminal Reports/Responses")) << vttest.Text();
  vttest.Send("4\r");
  ASSERT_TRUE(vttest.WaitForText("Push <RETURN>")) << vttest.Text();
  EXPECT_NE(vttest.Text().find("Report is: <27> [ ? 1 ; 2 c  -- means VT100 with AVO"),
            std::string::npos)
      << vttest.Text();
}

// Menu 1, the second and third screens: the border drawn after the switch to 132 columns fills
// the wider screen, and the switch back clears it for the 80-column screen.
TEST_F(VttestTest, TheColumnSwitchGivesThe132ColumnScreenAndClearsForThe80) {
  ASSERT_TRUE(vttest.Choose("1\r"));
  ASSERT_TRUE(vttest.NextScreen());
  const std::string stars(132, '*');
  ASSERT_TRUE(vttest.WaitFor([&] {
    return vttest.Screen().Columns() == 132 && vttest.Row(0) == stars &&
           vttest.Row(kRows - 1) == stars &&
           vttest.Text().find("Push <RETURN>") != std::string::npos;
  })) << vttest.Text();
  EXPECT_EQ(vttest.Row(1), "*" + std::string(130, '+') + "*");
  ASSERT_TRUE(vttest.NextScreen());
  ASSERT_TRUE(vttest.WaitFor([&] { return vttest.Screen().Columns() == 80; }));
  for (int r = 0; r < kRows; ++r) {
    EXPECT_EQ(vttest.Row(r).find("****"), std::string::npos) << "a row of the old border: " << r;
  }
}

// Menu 2, the screens of the graphic rendition on the light background (the reverse screen:
// the default colours swapped, bold as readable as the rest) and of the cursor saved and
// restored with the DEC graphics set.
TEST_F(VttestTest, TheReverseScreenAndTheCursorRestoredWithItsCharacterSet) {
  ASSERT_TRUE(vttest.Choose("2\r"));
  for (int screen = 0; screen < 20 && vttest.Text().find("Light background.") == std::string::npos;
       ++screen) {
    ASSERT_TRUE(vttest.NextScreen()) << vttest.Text();
  }
  ASSERT_TRUE(vttest.WaitForText("Light background. Push <RETURN>")) << vttest.Text();
  const AnsiScreen& screen = vttest.Screen();
  const auto rowOf = [&](const std::string& start) {
    int row = 0;
    while (row < kRows && !vttest.Row(row).starts_with(start)) ++row;
    return row;
  };
  const int vanilla = rowOf("vanilla");
  const int negative = rowOf("negative");
  ASSERT_LT(negative, kRows) << vttest.Text();
  const auto bold = static_cast<int>(vttest.Row(vanilla).find("bold"));
  const struct {
    int row, column;
    Rgb fg, bg;
  } cells[] = {
      {vanilla, 0, kAnsiPalette[0], kAnsiPalette[7]},
      {vanilla, bold, kAnsiPalette[0], kAnsiPalette[7]},
      {negative, 0, kAnsiPalette[7], kAnsiPalette[0]},
  };
  for (const auto& c : cells) {
    EXPECT_EQ(screen.Cell(c.row, c.column).foreground, c.fg) << c.row << "," << c.column;
    EXPECT_EQ(screen.Cell(c.row, c.column).background, c.bg) << c.row << "," << c.column;
  }

  ASSERT_TRUE(vttest.NextScreen());
  ASSERT_TRUE(vttest.WaitForText("Test of the SAVE/RESTORE CURSOR feature")) << vttest.Text();
  // Ten of each flavour, the line and the diamonds in DEC graphics after each restore.
  std::string lines = "line:    ", diamonds = "diamonds:";
  for (int flavour = 0; flavour < 5; ++flavour) {
    lines += "  ";
    diamonds += "  ";
    for (int i = 0; i < 10; ++i) {
      lines += "─";
      diamonds += "◆";
    }
  }
  EXPECT_NE(vttest.Text().find(lines + "\n"), std::string::npos) << vttest.Text();
  EXPECT_NE(vttest.Text().find(diamonds + "\n"), std::string::npos) << vttest.Text();
}

// Menu 3: DEC graphics in G0 and G1, the control pictures among them and a blank for 0x5F.
TEST_F(VttestTest, TheCharacterSetsScreenShowsDecGraphics) {
  ASSERT_TRUE(vttest.Choose("3\r"));
  const std::string graphics = "◆▒␉␌␍␊°±␤␋┘┐┌└┼⎺⎻─⎼⎽├┤┴┬│≤≥π≠£·";
  ASSERT_TRUE(vttest.WaitForText(graphics + "       " + graphics)) << vttest.Text();
  int row = 0;
  while (row < kRows && vttest.Row(row).find(graphics) == std::string::npos) ++row;
  EXPECT_EQ(vttest.Row(row - 1),
            "         @ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^       "
            "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^")
      << "0x5F is a blank";
}

// Menu 4, the first screen: lines of double width and height where vttest asks for them.
TEST_F(VttestTest, DoubleSizedLinesAreWhereTheScreenAsksForThem) {
  ASSERT_TRUE(vttest.Choose("4\r"));
  const AnsiScreen& screen = vttest.Screen();
  const struct {
    const char* text;
    LineSize size;
  } lines[] = {
      {"This is a normal-sized line", LineSize::Single},
      {"This is a Double-width line", LineSize::DoubleWidth},
      {"This is a Double-width-and-height line", LineSize::DoubleTop},
      {"This is not a double-width line", LineSize::Single},
  };
  for (const auto& line : lines) {
    int row = 0;
    while (row < kRows && vttest.Row(row).find(line.text) == std::string::npos) ++row;
    ASSERT_LT(row, kRows) << line.text << "\n" << vttest.Text();
    EXPECT_EQ(screen.RowSize(row), line.size) << line.text;
    if (line.size == LineSize::DoubleTop) {
      EXPECT_EQ(screen.RowSize(row + 1), LineSize::DoubleBottom);
      EXPECT_EQ(vttest.Row(row + 1), vttest.Row(row));
    }
  }
}

// Menu 6, item 7: the terminal's parameters (DECREQTPARM), asked for with both arguments.
TEST_F(VttestTest, TheRequestForTerminalParametersIsAnswered) {
  vttest.Send("6\r");
  ASSERT_TRUE(vttest.WaitForText("Menu 6: Terminal Reports/Responses")) << vttest.Text();
  ASSERT_TRUE(vttest.Choose("7\r"));
  EXPECT_NE(vttest.Text().find("Report is: <27> [ 2 ; 1 ; 1 ; 1 2 8 ; 1 2 8 ; 1 ; 0 x  -- OK"),
            std::string::npos)
      << vttest.Text();
  EXPECT_NE(vttest.Text().find("Report is: <27> [ 3 ; 1 ; 1 ; 1 2 8 ; 1 2 8 ; 1 ; 0 x  -- OK"),
            std::string::npos)
      << vttest.Text();
}

// Menu 11, 7, 2: REP repeats the character just shown, and nothing right after a repeat: a
// staircase of "++".
TEST_F(VttestTest, TheRepeatScreenDrawsAStaircase) {
  vttest.Send("11\r");
  ASSERT_TRUE(vttest.WaitForText("Menu 11: Non-VT100 Tests")) << vttest.Text();
  vttest.Send("7\r");
  ASSERT_TRUE(vttest.WaitForText("Test Repeat (REP)")) << vttest.Text();
  ASSERT_TRUE(vttest.Choose("2\r"));
  for (int r = 0; r <= 16; ++r) EXPECT_EQ(vttest.Row(r), std::string(r + 1, ' ') + "++") << r;
}

}  // namespace
}  // namespace korvane
