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

  std::string Row(int row) const { return screen_.RowText(row, 0, kColumns); }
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

}  // namespace
}  // namespace korvane
