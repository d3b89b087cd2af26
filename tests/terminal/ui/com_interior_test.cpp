#include "terminal/ui/com_interior.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QScreen>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "session/session_state.h"
#include "support/comm_configuration_scope.h"
#include "support/pseudo_terminal.h"
#include "support/qt_app.h"
#include "support/recording_menu_items.h"
#include "support/recording_notices.h"
#include "support/scripted_comm_device.h"
#include "support/scripted_questions.h"
#include "support/temp_directory.h"
#include "toolkit/workspace_colour.h"

namespace korvane {
namespace {

void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// No script monitor to close.
class NoMonitor final : public ScriptMonitorCloser {
 public:
  void CloseScriptMonitor() override {}
};

// The main window's part around the terminal: a top-level window with the scroll bar and
// the terminal window, the port played by a scripted device (or failing to open).
class TerminalWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { Build(/*portWorks=*/false); }

  // The port: fails to open, a scripted device, or the real driver (on COM1 as ports_ says).
  enum class Port { Fails, Scripted, Driver };
  void Build(bool portWorks) { Build(portWorks ? Port::Scripted : Port::Fails); }
  void Build(Port port) {
    testing::TestApp();
    session_ = SessionState{};
    terminal_ = nullptr;
    top_ = std::make_unique<QWidget>();
    top_->resize(700, 500);
    bar_ = new TerminalScrollBar(top_.get());
    bar_->SetBeep([this] { ++bar_beeps_; });
    bar_->setGeometry(660, 2, 20, 300);
    PortOpener opener = [](const char*, uint16_t, uint16_t) -> int16_t { return -1; };
    if (port == Port::Driver) opener = &OpenComm;
    if (port == Port::Scripted) {
      device_ = std::make_shared<testing::ScriptedCommDevice::Script>();
      opener = [device = device_](const char*, uint16_t, uint16_t) {
        return testing::ScriptedCommDevice::Attach(device);
      };
    }
    terminal_ = new ComInterior(top_.get(), bar_,
                                {session_,
                                 notices_,
                                 questions_,
                                 menu_state_,
                                 capture_,
                                 {},
                                 monitor_,
                                 clock_,
                                 home_.Path(),
                                 opener});
    terminal_->SetBeep([this] { ++terminal_beeps_; });
    // The tests of the window's cells take the grid that follows the window, cells of the
    // font unscaled; the fixed grid's tests set theirs.
    terminal_->SetAnsiGrid(AnsiGrid{.followWindow = true});
    SetRows(10);
    top_->show();
    top_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(top_.get()));
    terminal_->setFocus();
    Settle();
  }

  void TearDown() override { top_.reset(); }

  void SetRows(int rows) {
    terminal_->setGeometry(2, 2, 600, rows * terminal_->RowHeight() + 3);
    Settle();
  }
  void Receive(const std::string& text) {
    for (char c : text) terminal_->Session().ReceiveChar(static_cast<uint8_t>(c));
  }
  // Bytes the remote side sends, through the poll (and in the ANSI display through its
  // screen); returns once the poll has taken them all.
  void ReceiveFromLine(const std::string& bytes) {
    device_->QueueRead(bytes);
    ASSERT_TRUE(QTest::qWaitFor([this] { return device_->reads.empty(); }, 30000));
  }
  // The row of the display shown whose text starts with `text`, or -1.
  int ViewRowOf(const std::string& text) const {
    if (terminal_->AnsiDisplay()) {
      const AnsiView& ansi = terminal_->Ansi();
      for (int row = 0; row < ansi.Screen().Rows(); ++row) {
        if (ansi.Screen().RowText(ansi.ScreenRow(row), 0, 80).starts_with(text)) return row;
      }
      return -1;
    }
    const TerminalViewModel& view = terminal_->View();
    for (int row = 0; row < view.VisibleRows(); ++row) {
      const int index = (view.IsFollowing() ? view.TopLine() : view.ScrollBackTop()) + row;
      if (index < terminal_->Lines().Count() &&
          terminal_->Lines().Line(static_cast<int16_t>(index)).starts_with(text)) {
        return row;
      }
    }
    return -1;
  }
  // A cell's width and a row's height in the display shown.
  int CellWidth() const {
    return terminal_->AnsiDisplay()
               ? terminal_->Ansi().CellWidth()
               : QFontMetrics(terminal_->TerminalFont()).horizontalAdvance('M');
  }
  int CellHeight() const {
    return terminal_->AnsiDisplay() ? terminal_->Ansi().CellHeight() : terminal_->RowHeight();
  }
  // A drag of the left button from the cell boundary before column `fromColumn` of view row
  // `fromRow` to the one before `toColumn` of `toRow`, over what the window shows.
  void Drag(int fromRow, int fromColumn, int toRow, int toColumn) {
    WaitForPaint();
    const int w = CellWidth();
    const int h = CellHeight();
    const QPoint from(fromColumn * w + 1, fromRow * h + h / 2);
    const QPoint toCell(toColumn * w, toRow * h + h / 2);
    const QPointF to(toCell);
    QTest::mousePress(terminal_, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, to, terminal_->mapToGlobal(to), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(terminal_, &move);
    QTest::mouseRelease(terminal_, Qt::LeftButton, {}, QPoint(toColumn * w + 1, toCell.y()));
  }

  void ReceiveLines(int n) {
    for (int i = 0; i < n; ++i) {
      std::string line = i > 0 ? "\rLine " : "Line ";
      line += std::to_string(i);
      Receive(line);
    }
  }

  // What the window shows on the screen, built up by the incremental drawing (once the frame
  // that paints the last changes has come), and what a paint of the whole window from the
  // buffer gives.
  // The frame that paints the last changes, and its paint.
  void WaitForPaint() const {
    EXPECT_TRUE(QTest::qWaitFor([this] { return !terminal_->FramePending(); }, 10000));
    Settle();
  }
  QImage OnScreen() const {
    WaitForPaint();
    const QPoint at = terminal_->mapTo(top_.get(), QPoint(0, 0));
    return top_->screen()
        ->grabWindow(top_->winId(), at.x(), at.y(), terminal_->width(), terminal_->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }
  QImage FullPaint() const {
    return terminal_->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  // Whether a row holds anything but the workspace colour.
  bool RowHasInk(const QImage& image, int row) const {
    const int h = terminal_->RowHeight();
    for (int y = row * h; y < (row + 1) * h && y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if ((image.pixel(x, y) & 0xFFFFFF) != (kWorkspaceColour & 0xFFFFFF)) return true;
      }
    }
    return false;
  }

  // The key "ä" (not a key QTest can name).
  void TypeUmlaut() {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Adiaeresis, Qt::NoModifier, QString::fromUtf8("ä"));
    QApplication::sendEvent(terminal_, &press);
  }

  void KeyOnScrollBar(Qt::Key key) {
    bar_->setFocus();
    QTest::keyClick(bar_, key);
    Settle();
  }
  void WheelOnScrollBar(int angle) {
    const QPointF at(bar_->width() / 2.0, bar_->height() / 2.0);
    QWheelEvent wheel(at, bar_->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar_, &wheel);
    Settle();
  }

  void ClickScrollBar(QStyle::SubControl part) {
    QStyleOptionSlider option;
    option.initFrom(bar_);
    option.orientation = bar_->orientation();
    option.minimum = bar_->minimum();
    option.maximum = bar_->maximum();
    option.sliderPosition = bar_->sliderPosition();
    option.sliderValue = bar_->value();
    option.singleStep = bar_->singleStep();
    option.pageStep = bar_->pageStep();
    const QRect r = bar_->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar_);
    QTest::mousePress(bar_, Qt::LeftButton, Qt::NoModifier, r.center());
    QTest::mouseRelease(bar_, Qt::LeftButton, Qt::NoModifier, r.center());
    Settle();
  }

  testing::CommConfigurationScope ports_;
  std::unique_ptr<QWidget> top_;
  TerminalScrollBar* bar_ = nullptr;
  ComInterior* terminal_ = nullptr;
  SessionState session_;
  testing::TempDirectory home_;
  testing::RecordingNotices notices_;
  testing::ScriptedQuestions questions_;
  CaptureFile capture_;
  NoMonitor monitor_;
  SystemClock clock_;
  testing::RecordingMenuItems menu_;
  MenuState menu_state_{menu_};
  std::shared_ptr<testing::ScriptedCommDevice::Script> device_;
  int bar_beeps_ = 0;
  int terminal_beeps_ = 0;
};

TEST_F(TerminalWindowTest, IncrementalDrawingShowsWhatAFullPaintShows) {
  struct Case {
    const char* name;
    std::string input;
  };
  const Case cases[] = {
      {"one line", "hello"},
      {"backspace over the last character", "hello\b"},
      {"eleventh line scrolls", "a\rb\rc\rd\re\rf\rg\rh\ri\rj\rk"},
      {"many lines",
       [] {
         std::string s;
         for (int i = 0; i < 60; ++i) s += "row " + std::to_string(i) + "\r";
         return s + "last";
       }()},
      {"line end into the full buffer", std::string(1001, '\r') + "tail"},
      {"control characters keep their cells",
       "a\tb\x1b"
       "c"},
  };
  // Painted after every character, so each step draws over what the one before showed; or
  // only after each line end, so a scroll also moves changes that wait to be painted.
  for (const bool everyCharacter : {true, false}) {
    for (const Case& c : cases) {
      Build(false);
      for (char ch : c.input) {
        terminal_->Session().ReceiveChar(static_cast<uint8_t>(ch));
        if (everyCharacter || ch == '\r') Settle();
      }
      Settle();
      EXPECT_EQ(OnScreen(), FullPaint()) << c.name << (everyCharacter ? "" : ", by lines");
    }
  }
}

TEST_F(TerminalWindowTest, EleventhLineScrollsAndATallerWindowShowsAllLines) {
  ReceiveLines(11);
  Settle();
  EXPECT_EQ(terminal_->View().TopLine(), 1);
  EXPECT_TRUE(RowHasInk(OnScreen(), 9));

  SetRows(20);
  const QImage shown = OnScreen();
  EXPECT_EQ(terminal_->View().TopLine(), 0);
  for (int row = 0; row < 11; ++row) EXPECT_TRUE(RowHasInk(shown, row)) << row;
  EXPECT_FALSE(RowHasInk(shown, 11));
  EXPECT_EQ(shown, FullPaint());
}

// While the ANSI display shows, the line display is left alone; switched back, it shows the
// newest lines with the scroll bar at the bottom, as though it had followed them all along.
TEST_F(TerminalWindowTest, TheLineDisplayCatchesUpWithLinesReceivedUnderTheAnsiDisplay) {
  terminal_->SetAnsiDisplay(true);
  ReceiveLines(25);
  Settle();
  terminal_->SetAnsiDisplay(false);
  Settle();
  const int top = 25 - terminal_->View().VisibleRows();
  EXPECT_EQ(terminal_->View().TopLine(), top);
  EXPECT_EQ(bar_->maximum(), top);
  EXPECT_EQ(bar_->value(), top);
  EXPECT_TRUE(terminal_->View().IsFollowing());
  EXPECT_EQ(OnScreen(), FullPaint());
}

TEST_F(TerminalWindowTest, BackspaceWipesTheRemovedCharacter) {
  Receive("ab");
  Settle();
  const QImage withB = OnScreen();
  Receive("\b");
  Settle();
  const QImage shown = OnScreen();
  const int advance = QFontMetrics(terminal_->TerminalFont()).horizontalAdvance('M');
  // The cell of "b" is back to the workspace colour (the caret sits at its left edge).
  const QRect cell(advance + kCaretWidth, 0, advance - kCaretWidth, terminal_->RowHeight());
  EXPECT_NE(withB.copy(cell), shown.copy(cell));
  QImage blank(cell.size(), QImage::Format_RGB32);
  blank.fill(QColor(kWorkspaceColour));
  EXPECT_EQ(shown.copy(cell), blank);
}

TEST_F(TerminalWindowTest, ScrollBarArrowFreezesThenShowsFromTheThumbUntilFocusReturns) {
  ReceiveLines(30);
  Settle();
  const QImage following = OnScreen();
  ASSERT_EQ(bar_->maximum(), 20);
  ASSERT_EQ(bar_->value(), 20);

  // Press on the up arrow: the thumb moves one line up and the view freezes; the release
  // ends the scroll action and shows the lines from the thumb.
  ClickScrollBar(QStyle::SC_ScrollBarSubLine);
  EXPECT_TRUE(terminal_->hasFocus());  // the scroll bar does not take the keyboard
  EXPECT_EQ(bar_beeps_, 0);
  EXPECT_EQ(bar_->value(), 19);
  EXPECT_EQ(terminal_->View().ScrollBackTop(), 19);
  const QImage scrolled = OnScreen();
  EXPECT_NE(scrolled, following);
  EXPECT_EQ(scrolled, FullPaint());

  // Text received meanwhile is stored, not drawn.
  Receive("\rfresh text");
  Settle();
  EXPECT_EQ(OnScreen(), scrolled);
  EXPECT_EQ(bar_->value(), bar_->maximum());

  // A click into the terminal window returns to the newest lines, the new one included.
  QTest::mouseClick(terminal_, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  Settle();
  EXPECT_TRUE(terminal_->hasFocus());
  EXPECT_TRUE(terminal_->View().IsFollowing());
  const QImage back = OnScreen();
  EXPECT_EQ(back, FullPaint());
  EXPECT_NE(back, following);
  const TerminalViewModel::Caret& caret = terminal_->View().CaretState();
  ASSERT_TRUE(caret.exists);
  EXPECT_EQ(caret.x, terminal_->Lines().LineWidth("fresh text"));
  EXPECT_EQ(caret.y, 9 * terminal_->RowHeight());
}

TEST_F(TerminalWindowTest, EveryWayOfScrollingEndsShowingFromTheThumb) {
  struct Case {
    const char* name;
    std::function<void()> scroll;
    int16_t top;
  };
  const Case cases[] = {
      {"page area", [this] { ClickScrollBar(QStyle::SC_ScrollBarSubPage); }, 10},
      {"up key", [this] { KeyOnScrollBar(Qt::Key_Up); }, 19},
      {"page up key", [this] { KeyOnScrollBar(Qt::Key_PageUp); }, 10},
      {"home key", [this] { KeyOnScrollBar(Qt::Key_Home); }, 0},
      {"wheel", [this] { WheelOnScrollBar(120); },
       static_cast<int16_t>(20 - QApplication::wheelScrollLines())},
  };
  for (const Case& c : cases) {
    Build(false);
    ReceiveLines(30);
    Settle();
    const QImage following = OnScreen();
    c.scroll();
    Settle();
    EXPECT_EQ(terminal_->View().ScrollBackTop(), c.top) << c.name;
    EXPECT_EQ(OnScreen(), FullPaint()) << c.name;
    EXPECT_NE(OnScreen(), following) << c.name;
  }
}

TEST_F(TerminalWindowTest, TypingAfterAClickOnTheScrollBarReachesTheSession) {
  Build(/*portWorks=*/true);
  ReceiveLines(30);
  ClickScrollBar(QStyle::SC_ScrollBarSubLine);
  ASSERT_FALSE(terminal_->View().IsFollowing());
  // The keys go to the terminal window, which returns to the newest lines and sends them.
  QTest::keyClicks(QApplication::focusWidget(), "ok");
  EXPECT_EQ(device_->written, "ok");
  EXPECT_TRUE(terminal_->View().IsFollowing());
  EXPECT_EQ(terminal_->Lines().Line(terminal_->Lines().Count() - 1), "Line 29ok");
  EXPECT_EQ(OnScreen(), FullPaint());
}

TEST_F(TerminalWindowTest, WheelAndShiftPageKeysScrollTheText) {
  ReceiveLines(30);  // 30 lines in 10 rows: the newest start at line 20
  const auto wheel = [this](int angle) {
    const QPointF at(20, 20);
    QWheelEvent event(at, terminal_->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(terminal_, &event);
  };
  wheel(120);  // one step back
  EXPECT_EQ(terminal_->View().ScrollBackTop(), 20 - ComInterior::kWheelLines);
  wheel(60);  // half a step does nothing yet; the other half completes it
  EXPECT_EQ(terminal_->View().ScrollBackTop(), 20 - ComInterior::kWheelLines);
  wheel(60);
  EXPECT_EQ(terminal_->View().ScrollBackTop(), 20 - 2 * ComInterior::kWheelLines);
  EXPECT_EQ(OnScreen(), FullPaint());

  QTest::keyClick(terminal_, Qt::Key_PageUp, Qt::ShiftModifier);
  EXPECT_EQ(terminal_->View().ScrollBackTop(), 20 - 2 * ComInterior::kWheelLines - 10);
  QTest::keyClick(terminal_, Qt::Key_PageDown, Qt::ShiftModifier);
  QTest::keyClick(terminal_, Qt::Key_PageDown, Qt::ShiftModifier);
  EXPECT_TRUE(terminal_->View().IsFollowing()) << "scrolled down to the newest lines";
  EXPECT_TRUE(terminal_->Lines().Line(0) == "Line 0");  // nothing typed by the keys
  EXPECT_EQ(terminal_->Lines().Count(), 30);
}

TEST_F(TerminalWindowTest, KeepsWorkingWhenTheScrollBarGoesFirst) {
  bar_->setFocus();
  delete bar_;
  bar_ = nullptr;
  terminal_->setFocus();
  ReceiveLines(12);
  Settle();
  EXPECT_TRUE(terminal_->View().IsFollowing());
  EXPECT_EQ(terminal_->View().TopLine(), 2);
}

TEST_F(TerminalWindowTest, ALeftClickWhileDiallingEndsDialling) {
  session_.Dialling = true;
  Receive("ATDP123\r");
  EXPECT_EQ(terminal_->Lines().Count(), 0);
  QTest::mouseClick(terminal_, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mouseClick(terminal_, Qt::MiddleButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_TRUE(session_.Dialling) << "only the left button ends it";
  QTest::mouseClick(terminal_, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_FALSE(session_.Dialling);
  Receive("Welcome");
  ASSERT_EQ(terminal_->Lines().Count(), 1);
  EXPECT_EQ(terminal_->Lines().Line(0), "Welcome");
}

TEST_F(TerminalWindowTest, KeysBecomeTypedCharacters) {
  // The port failed to open, so typed characters are shown locally.
  ASSERT_TRUE(session_.PortFailed);
  QTest::keyClicks(terminal_, "ab");
  QTest::keyClick(terminal_, Qt::Key_Backspace);
  QTest::keyClick(terminal_, Qt::Key_Tab);
  QTest::keyClick(terminal_, Qt::Key_Escape);  // remote menus and editors need it
  TypeUmlaut();
  QTest::keyClick(terminal_, Qt::Key_Return);
  QTest::keyClick(terminal_, Qt::Key_Left);
  ASSERT_EQ(terminal_->Lines().Count(), 2);
  EXPECT_EQ(terminal_->Lines().Line(0), "a\t\x1B\xE4");
  EXPECT_EQ(terminal_->Lines().Line(1), "");
  EXPECT_TRUE(terminal_->hasFocus());
}

TEST_F(TerminalWindowTest, PollTimerFeedsReceivedBytesAndTypedKeysGoToThePort) {
  Build(/*portWorks=*/true);
  ASSERT_FALSE(session_.PortFailed);
  device_->QueueRead("CONNECT\x07 ok");
  ASSERT_TRUE(QTest::qWaitFor([&] { return terminal_->Lines().Count() == 1; }, 2000));
  EXPECT_EQ(terminal_->Lines().Line(0), "CONNECT ok");
  EXPECT_EQ(terminal_beeps_, 1);  // the bell

  session_.LocalEcho = false;
  QTest::keyClick(terminal_, Qt::Key_X);
  TypeUmlaut();
  EXPECT_EQ(device_->written, "x\x84");  // OEM on the line
  EXPECT_EQ(terminal_->Lines().Line(0), "CONNECT ok");
}

TEST_F(TerminalWindowTest, AnIdleLinePollsTenTimesASecondAndABusyOneAHundred) {
  Build(/*portWorks=*/true);
  // Nothing arrived, nothing in progress: the idle pace, at most ten polls a second (a bound
  // that load can only keep).
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return terminal_->PollInterval() == TerminalSession::kIdlePollInterval; }, 5000));
  const int before = device_->readCalls;
  QTest::qWait(1000);
  EXPECT_LE(device_->readCalls - before, 12) << "idle";

  // A script in progress wants the full pace, and so does a byte that arrives.
  session_.ScriptDone = false;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return terminal_->PollInterval() == TerminalSession::kPollInterval; }, 5000));
  session_.ScriptDone = true;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return terminal_->PollInterval() == TerminalSession::kIdlePollInterval; }, 5000));
  ReceiveFromLine("x");
  EXPECT_EQ(terminal_->PollInterval(), TerminalSession::kPollInterval);
}

// On a port with an event handle the handle alone drives the receiving: no tick runs while
// nothing is in progress, idle or busy, and a flood far larger than the pty and the receive
// queue hold is taken whole and in order. What counts ticks (a script here) gets them back, and
// a transfer, which has the port to itself, stops the watch.
TEST_F(TerminalWindowTest, TheEventHandleDrivesTheReceivingAndTicksRunOnlyForTimedWork) {
  testing::PseudoTerminal line;
  ASSERT_TRUE(line.Ok());
  ports_.SetPort(1, line.Device());
  Build(Port::Driver);
  ASSERT_FALSE(session_.PortFailed);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return terminal_->PollInterval() == TerminalSession::kNoTick && terminal_->WatchingInput();
      },
      5000));
  line.Write("hello\r");
  EXPECT_TRUE(QTest::qWaitFor([&] { return terminal_->Lines().Count() == 2; }, 2000));
  EXPECT_EQ(terminal_->Lines().Line(0), "hello");

  // A flood written as fast as the line takes it, by a writer that waits whenever the pty is
  // full (the driver holds the line back while the receive queue is full).
  constexpr int kLines = 20000;
  std::string flood;
  for (int i = 0; i < kLines; ++i) flood += "Zeile " + std::to_string(i) + "\r";
  std::thread writer([&] { line.Write(flood); });
  const std::string last = "Zeile " + std::to_string(kLines - 1);
  bool sawTick = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    sawTick = sawTick || terminal_->PollInterval() != TerminalSession::kNoTick;
    const int n = terminal_->Lines().Count();
    if (n >= 2 && terminal_->Lines().Line(static_cast<int16_t>(n - 2)) == last) break;
    if (std::chrono::steady_clock::now() > end) break;
  }
  writer.join();
  ASSERT_EQ(terminal_->Lines().Line(static_cast<int16_t>(terminal_->Lines().Count() - 2)), last);
  EXPECT_FALSE(sawTick) << "the flood was taken without a tick";
  EXPECT_FALSE(session_.PortFailed) << "nothing was dropped";
  const LineBuffer& lines = terminal_->Lines();
  const int count = lines.Count();
  for (int i = 0; i + 1 < count; ++i) {
    const std::string want = "Zeile " + std::to_string(kLines - (count - 1) + i);
    ASSERT_EQ(lines.Line(static_cast<int16_t>(i)), want) << "in order, line " << i;
  }

  session_.ScriptDone = false;  // a script counts ticks; the main window says it has started
  terminal_->FollowSessionState();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return terminal_->PollInterval() == TerminalSession::kPollInterval; }, 5000));
  EXPECT_TRUE(terminal_->WatchingInput());
  session_.ScriptDone = true;
  session_.TransferActive = true;  // the library has the port
  terminal_->FollowSessionState();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !terminal_->WatchingInput(); }, 5000));
  EXPECT_EQ(terminal_->PollInterval(), TerminalSession::kPollInterval);
  session_.TransferActive = false;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return terminal_->PollInterval() == TerminalSession::kNoTick && terminal_->WatchingInput();
      },
      5000));
}

// --- The ANSI display ---------------------------------------------------------------------

TEST_F(TerminalWindowTest, WhileTheHostEchoesTypedKeysShowOnlyWithItsEcho) {
  Build(/*portWorks=*/true);
  ASSERT_TRUE(session_.LocalEcho);
  device_->linkState = LS_TELNET | LS_REMOTE_ECHO;
  for (const bool ansi : {false, true}) {
    SCOPED_TRACE(ansi ? "ANSI display" : "line display");
    terminal_->SetAnsiDisplay(ansi);
    device_->written.clear();
    QTest::keyClick(terminal_, Qt::Key_N);
    EXPECT_EQ(device_->written, "n");
    EXPECT_EQ(terminal_->Lines().Count(), 0);
    EXPECT_EQ(terminal_->Ansi().Screen().RowText(0, 0, 5), "");
  }
  EXPECT_TRUE(session_.LocalEcho) << "the setting stays the user's";
  device_->QueueRead("n");  // the host's echo
  ASSERT_TRUE(QTest::qWaitFor([&] { return terminal_->Lines().Count() == 1; }, 2000));
  EXPECT_EQ(terminal_->Ansi().Screen().RowText(0, 0, 5), "n");
  // The host stops echoing (the connection is over): the local echo is back.
  device_->linkState = 0;
  QTest::keyClick(terminal_, Qt::Key_O);
  EXPECT_EQ(terminal_->Lines().Line(0), "no");
  EXPECT_EQ(terminal_->Ansi().Screen().RowText(0, 0, 5), "no");
}

TEST_F(TerminalWindowTest, ThePortIsToldTheDisplaysTerminalTypeAndGrid) {
  using Terminal = testing::ScriptedCommDevice::Terminal;
  Build(/*portWorks=*/true);
  EXPECT_EQ(device_->terminals, (std::vector<Terminal>{{"DUMB", 80, 25}}));
  terminal_->SetAnsiDisplay(true);
  const AnsiScreen& screen = terminal_->Ansi().Screen();
  const Terminal ansi{"ANSI", static_cast<uint16_t>(screen.Columns()),
                      static_cast<uint16_t>(screen.Rows())};
  ASSERT_EQ(device_->terminals.size(), 2u);
  EXPECT_EQ(device_->terminals.back(), ansi);
  // A resize that changes the grid is told; one within the same cells is not.
  terminal_->resize(terminal_->width() + 1, terminal_->height());
  EXPECT_EQ(device_->terminals.size(), 2u);
  SetRows(6);
  ASSERT_EQ(device_->terminals.size(), 3u);
  EXPECT_EQ(device_->terminals.back().rows, screen.Rows());
  EXPECT_LT(device_->terminals.back().rows, ansi.rows);
  terminal_->SetAnsiDisplay(false);
  EXPECT_EQ(device_->terminals.back(), (Terminal{"DUMB", 80, 25}));
}

// A bulletin-board screen: cleared, a box in yellow on blue, blocks in red, a title written
// after a save of the cursor, and the cursor report that detects the emulation.
const char kAnsiScreen[] =
    "\x1b[2J\x1b[H\x1b[1;33;44m\xC9\xCD\xCD\xBB\r\n\xBA\xDB\xDB\xBA\r\n\xC8\xCD\xCD\xBC"
    "\x1b[s\x1b[5;1H\x1b[0;31m\xDB\xDB\xDB\r\n\xDB\xDB\xDB\x1b[u\x1b[0m Men\x81\x1b[6n";

TEST_F(TerminalWindowTest, TheAnsiDisplayDrawsARemoteScreenOnTheCellGrid) {
  Build(/*portWorks=*/true);
  terminal_->SetAnsiDisplay(true);
  const AnsiScreen& screen = terminal_->Ansi().Screen();
  EXPECT_EQ(screen.Columns(), terminal_->width() / terminal_->Ansi().CellWidth());
  device_->QueueRead(kAnsiScreen);
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen.RowText(2, 0, 10) == "╚══╝ Menü"; }, 2000));
  EXPECT_EQ(screen.RowText(0, 0, 10), "╔══╗");
  EXPECT_EQ(screen.RowText(1, 0, 10), "║██║");
  EXPECT_EQ(screen.RowText(4, 0, 10), "███");
  EXPECT_EQ(screen.Cell(1, 1).foreground, kAnsiPalette[11]);
  EXPECT_EQ(screen.Cell(1, 1).background, kAnsiPalette[4]);
  EXPECT_EQ(screen.Cell(4, 0).foreground, kAnsiPalette[1]);
  EXPECT_EQ(device_->written, "\x1b[3;10R") << "the cursor report is answered";
  // The lines (and with them capture and scripts) get the text without the sequences, in
  // the order received, whatever the cursor did.
  const LineBuffer& lines = terminal_->Lines();
  ASSERT_EQ(lines.Count(), 4);
  EXPECT_EQ(lines.Line(2), "+--+###");
  EXPECT_EQ(lines.Line(3), "### Men\xFC");

  // Blocks touch their neighbours: no pixel of another colour between two block cells,
  // across or down, and a box line runs to the edges of its cell.
  const QImage image = OnScreen();
  const int w = terminal_->Ansi().CellWidth();
  const int h = terminal_->Ansi().CellHeight();
  const QRgb red = kAnsiPalette[1] | 0xFF000000u;
  for (int x = 0; x < 3 * w; ++x) {
    for (int y = 4 * h; y < 6 * h; ++y) ASSERT_EQ(image.pixel(x, y), red) << x << "," << y;
  }
  EXPECT_NE(image.pixel(3 * w, 4 * h), red);
  const QRgb yellow = kAnsiPalette[11] | 0xFF000000u;
  bool rowOfLine = false;
  for (int y = 0; y < h && !rowOfLine; ++y) {
    rowOfLine = image.pixel(w, y) == yellow && image.pixel(2 * w - 1, y) == yellow &&
                image.pixel(2 * w, y) == yellow;
  }
  EXPECT_TRUE(rowOfLine) << "the double line of the box is unbroken from cell to cell";

  // Back to the line display: the lines as ever.
  terminal_->SetAnsiDisplay(false);
  EXPECT_TRUE(RowHasInk(OnScreen(), 0));
}

// The fixed grid of 80 x 25: a bulletin-board screen of 80 columns (a double line that fills
// row 0 exactly, text that wraps at column 80 into row 1, a red block in the last column) keeps
// its cells at every window size, drawn scaled and centred with the aspect kept; the port is
// told 80 x 25 once, whatever the window does.
TEST_F(TerminalWindowTest, TheFixedGridKeepsEightyColumnsAtEveryWindowSize) {
  using Terminal = testing::ScriptedCommDevice::Terminal;
  Build(/*portWorks=*/true);
  terminal_->SetAnsiGrid(AnsiGrid{});
  terminal_->SetAnsiDisplay(true);
  const AnsiScreen& screen = terminal_->Ansi().Screen();
  const AnsiView& view = terminal_->Ansi();
  ReceiveFromLine("\x1b[2J\x1b[H\x1b[1;33;44m" + std::string(80, '\xCD') + "\x1b[0mweiter" +
                  "\x1b[3;80H\x1b[31m\xDB\x1b[0m");
  const std::string doubleLine = [] {
    std::string line;
    for (int i = 0; i < 80; ++i) line += "═";
    return line;
  }();
  const QSize sizes[] = {{600, 300}, {320, 200}, {1200, 400}, {400, 900}, {640, 480}};
  for (const QSize& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    terminal_->setGeometry(2, 2, size.width(), size.height());
    top_->resize(std::max(700, size.width() + 4), std::max(500, size.height() + 4));
    Settle();
    ASSERT_EQ(screen.Columns(), 80);
    ASSERT_EQ(screen.Rows(), 25);
    EXPECT_EQ(screen.RowText(0, 0, 80), doubleLine);
    EXPECT_EQ(screen.RowText(1, 0, 80), "weiter");
    EXPECT_EQ(screen.Cell(2, 79).glyph, U'█');
    // Scaled to fit: one side fills the window, the other is centred in it.
    const QRect grid = view.GridRect();
    EXPECT_TRUE(QRect(0, 0, size.width(), size.height()).contains(grid))
        << grid.x() << "," << grid.y();
    EXPECT_TRUE(std::abs(grid.width() - size.width()) <= 1 ||
                std::abs(grid.height() - size.height()) <= 1);
    EXPECT_LE(std::abs(grid.left() - (size.width() - grid.right() - 1)), 2);
    EXPECT_LE(std::abs(grid.top() - (size.height() - grid.bottom() - 1)), 2);
    const double aspect = (80.0 * view.CellWidth()) / (25.0 * view.CellHeight());
    EXPECT_NEAR(static_cast<double>(grid.width()) / grid.height(), aspect, 0.05);
    // The red block in the last column, where the scaled grid puts it; black outside the grid.
    const QImage image = OnScreen();
    const double s = view.Scale();
    const QPoint block(grid.left() + static_cast<int>((79.5 * view.CellWidth()) * s),
                       grid.top() + static_cast<int>((2.5 * view.CellHeight()) * s));
    EXPECT_EQ(image.pixel(block) & 0xFFFFFF, kAnsiPalette[1]);
    const QPoint line(grid.left() + static_cast<int>((40.5 * view.CellWidth()) * s),
                      grid.top() + static_cast<int>((0.5 * view.CellHeight()) * s));
    EXPECT_EQ(image.pixel(line) & 0xFFFFFF, kAnsiPalette[4]) << "the double line's blue";
    if (grid.top() > 0) EXPECT_EQ(image.pixel(size.width() / 2, 0) & 0xFFFFFF, 0u);
    if (grid.left() > 0) EXPECT_EQ(image.pixel(0, size.height() / 2) & 0xFFFFFF, 0u);
  }
  EXPECT_EQ(device_->terminals.back(), (Terminal{"ANSI", 80, 25}));
  EXPECT_EQ(
      std::count(device_->terminals.begin(), device_->terminals.end(), Terminal{"ANSI", 80, 25}), 1)
      << "told once: no window size changes the grid";

  // A drag over the scaled cells selects their text.
  const QRect grid = view.GridRect();
  const double s = view.Scale();
  const auto at = [&](int row, int column) {
    return QPoint(grid.left() + static_cast<int>((column * view.CellWidth() + 1) * s),
                  grid.top() + static_cast<int>(((row + 0.5) * view.CellHeight()) * s));
  };
  QTest::mousePress(terminal_, Qt::LeftButton, {}, at(1, 0));
  const QPointF to(at(1, 4));
  QMouseEvent move(QEvent::MouseMove, to, terminal_->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(terminal_, &move);
  QTest::mouseRelease(terminal_, Qt::LeftButton, {}, at(1, 4));
  EXPECT_EQ(terminal_->SelectedText(), "weit");
}

// Grids other than 80 x 25, and the switch to 132 columns: the port is told each, and the wider
// grid is scaled into the same window.
TEST_F(TerminalWindowTest, OtherGridsAndTheColumnSwitchAreToldAndScaled) {
  using Terminal = testing::ScriptedCommDevice::Terminal;
  Build(/*portWorks=*/true);
  terminal_->SetAnsiGrid(AnsiGrid{.columns = 100, .rows = 40});
  terminal_->SetAnsiDisplay(true);
  EXPECT_EQ(device_->terminals.back(), (Terminal{"ANSI", 100, 40}));
  const AnsiView& view = terminal_->Ansi();
  const QRect window = terminal_->rect();
  EXPECT_TRUE(window.contains(view.GridRect()));
  ReceiveFromLine("alt\x1b[?3h");
  ASSERT_TRUE(QTest::qWaitFor([&] { return view.Screen().Columns() == 132; }, 2000));
  EXPECT_EQ(device_->terminals.back(), (Terminal{"ANSI", 132, 40}));
  EXPECT_EQ(view.Screen().RowText(0, 0, 132), "") << "cleared";
  EXPECT_TRUE(window.contains(view.GridRect()));
  const double aspect = (132.0 * view.CellWidth()) / (40.0 * view.CellHeight());
  EXPECT_NEAR(static_cast<double>(view.GridRect().width()) / view.GridRect().height(), aspect,
              0.05);
  // The window's size keeps the switched columns.
  terminal_->resize(terminal_->width() - 50, terminal_->height());
  Settle();
  EXPECT_EQ(view.Screen().Columns(), 132);
  ReceiveFromLine("\x1b[?3l");
  ASSERT_TRUE(QTest::qWaitFor([&] { return view.Screen().Columns() == 80; }, 2000));
  EXPECT_EQ(device_->terminals.back(), (Terminal{"ANSI", 80, 40}));
}

// A remote screen in insert mode, filled by the alignment pattern with the cursor homed; the
// window is made a few rows smaller: the next character and a cursor report find the cursor
// on the grid.
TEST_F(TerminalWindowTest, ShrinkingTheAnsiDisplayKeepsTheCursorOnTheGrid) {
  Build(/*portWorks=*/true);
  terminal_->SetAnsiDisplay(true);
  const AnsiScreen& screen = terminal_->Ansi().Screen();
  device_->QueueRead("\x1b[4h\x1b#8");
  const int rows = screen.Rows();
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen.RowText(rows - 1, 0, 3) == "EEE"; }, 2000));
  terminal_->setGeometry(2, 2, 600, (rows - 3) * terminal_->Ansi().CellHeight());
  Settle();
  ASSERT_EQ(screen.Rows(), rows - 3);
  device_->QueueRead("x\x1b[6n");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !device_->written.empty(); }, 2000));
  EXPECT_EQ(device_->written, "\x1b[1;2R");
  EXPECT_EQ(screen.RowText(0, 0, 3), "xEE");
}

TEST_F(TerminalWindowTest, ADragSelectsTextThatTheCopyKeysPutOnTheClipboard) {
  Build(/*portWorks=*/true);
  for (bool ansi : {true, false}) {
    terminal_->SetAnsiDisplay(ansi);
    ReceiveFromLine(ansi ? "\x1b[2J\x1b[Herste Zeile\r\nzweite Zeile\r\n"
                         : "erste Zeile\r\nzweite Zeile\r\n");
    const int w = CellWidth();
    const int h = CellHeight();
    const int row = ViewRowOf("erste Zeile");
    ASSERT_GE(row, 0) << ansi;
    Drag(row, 6, row + 1, 6);
    EXPECT_EQ(terminal_->SelectedText(), "Zeile\nzweite") << ansi;
    if (!ansi) {
      // The selection shows in reverse: black behind its cells, their text in the workspace
      // colour; the cells before it stay as they were.
      const QImage image = OnScreen();
      const int top = row * h;
      const QRgb black = 0xFF000000u;
      const QRgb workspace = kWorkspaceColour | 0xFF000000u;
      EXPECT_EQ(image.pixel(4 * w, top), workspace);
      EXPECT_EQ(image.pixel(7 * w, top), black);
      int reversedInk = 0;
      for (int x = 6 * w; x < 11 * w; ++x) {
        for (int y = top; y < top + h; ++y) reversedInk += image.pixel(x, y) == workspace;
      }
      EXPECT_GT(reversedInk, 0) << "the selected text is drawn over the black";
    }
    QApplication::clipboard()->clear();
    QTest::keyClick(terminal_, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "Zeile\nzweite") << ansi;
    QApplication::clipboard()->clear();
    QTest::keyClick(terminal_, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "Zeile\nzweite") << ansi;
    EXPECT_TRUE(device_->written.empty()) << "copying sends nothing";
  }
  // A plain click selects nothing and still ends a dial.
  session_.Dialling = true;
  QTest::mouseClick(terminal_, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(terminal_->SelectedText(), "");
  EXPECT_FALSE(session_.Dialling);
}

// New lines push the selected text up: the selection goes with it (the highlight and what
// the copy keys copy), in the line display with its full buffer of 1000 lines as in the ANSI
// display with its scroll-back; once the text has left the buffer or the scroll-back, the
// selection has gone and nothing is copied.
TEST_F(TerminalWindowTest, ASelectionStaysOnItsTextAsLinesScrollInUntilTheTextHasGone) {
  const auto lines = [](int from, int to) {
    std::string text;
    for (int i = from; i < to; ++i) text += "Zeile " + std::to_string(i) + "\r\n";
    return text;
  };
  for (bool ansi : {false, true}) {
    SCOPED_TRACE(ansi ? "ANSI display" : "line display");
    Build(/*portWorks=*/true);
    terminal_->SetAnsiDisplay(ansi);
    ReceiveFromLine(lines(0, ansi ? 30 : 1000) + "erste Zeile\r\nzweite Zeile\r\n");
    const int row = ViewRowOf("erste Zeile");
    ASSERT_GE(row, 3);
    Drag(row, 6, row + 1, 6);
    ASSERT_EQ(terminal_->SelectedText(), "Zeile\nzweite");

    ReceiveFromLine("dritte\r\nvierte\r\nfünfte\r\n");
    const int moved = ViewRowOf("erste Zeile");
    ASSERT_EQ(moved, row - 3);
    EXPECT_EQ(terminal_->SelectedText(), "Zeile\nzweite");
    QApplication::clipboard()->clear();
    QTest::keyClick(terminal_, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "Zeile\nzweite");
    // The highlight is where the text is now, and no longer where it was.
    const QImage image = OnScreen();
    const QRgb highlight = ansi ? kAnsiPalette[kDefaultForeground] | 0xFF000000u : 0xFF000000u;
    const int w = CellWidth();
    const int h = CellHeight();
    EXPECT_EQ(image.pixel(7 * w, moved * h), highlight);
    EXPECT_NE(image.pixel(7 * w, row * h), highlight);

    // The text goes out of the buffer or the scroll-back: so does the selection.
    ReceiveFromLine(lines(1000, ansi ? 2100 : 2000));
    EXPECT_EQ(terminal_->SelectedText(), "");
    QApplication::clipboard()->setText("vorher");
    QTest::keyClick(terminal_, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "vorher");
    const QImage after = OnScreen();
    for (int y = 0; y < after.height(); y += h) {
      // (Column 0 of the last row holds the caret.)
      for (int x = w; x < 12 * w; x += w) ASSERT_NE(after.pixel(x, y), highlight) << x << "," << y;
    }
  }
}

TEST_F(TerminalWindowTest, PastedTextGoesOutAsTypedKeysInTheLinesCharacterSet) {
  Build(/*portWorks=*/true);
  session_.LocalEcho = false;
  QApplication::clipboard()->setText(QString::fromUtf8("dir\r\nGrüße\n"));
  QTest::keyClick(terminal_, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(device_->written,
            "dir\rGr\x81\xE1"
            "e\r");
  device_->written.clear();
  terminal_->SetAnsiDisplay(true);
  QTest::keyClick(terminal_, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(device_->written,
            "dir\rGr\x81\xE1"
            "e\r");
  device_->written.clear();
  session_.TransferActive = true;
  QTest::keyClick(terminal_, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(device_->written, "") << "nothing among a transfer's blocks";
  session_.TransferActive = false;

  // On a UTF-8 line the paste and a typed umlaut go out as UTF-8.
  terminal_->SetLineCharset(LineCharset::Utf8);
  QApplication::clipboard()->setText(QString::fromUtf8("Grüße 日本\n"));
  QTest::keyClick(terminal_, Qt::Key_Insert, Qt::ShiftModifier);
  TypeUmlaut();
  EXPECT_EQ(device_->written, "Grüße 日本\rä");
}

// Counts the paints of a widget while a condition holds.
class PaintCounter final : public QObject {
 public:
  PaintCounter(QWidget& widget, std::function<bool()> during) : during_(std::move(during)) {
    widget.installEventFilter(this);
  }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && during_()) ++count;
    return false;
  }

 private:
  std::function<bool()> during_;
};

// A paste far longer than the transmit queue goes out in pieces from the event loop: the
// window paints meanwhile, every byte reaches the line in order, and keys typed during the
// paste (a character, and a key of the ANSI display) go after it.
TEST_F(TerminalWindowTest, ALongPasteGoesOutInPiecesAndKeysTypedMeanwhileFollowIt) {
  testing::PseudoTerminal line;
  ASSERT_TRUE(line.Ok());
  ports_.SetPort(1, line.Device());
  Build(Port::Driver);
  ASSERT_FALSE(session_.PortFailed);
  terminal_->SetAnsiDisplay(true);
  session_.LocalEcho = false;
  std::string text;
  for (int i = 0; text.size() < 200000; ++i) text += "Zeile " + std::to_string(i) + "\n";
  QApplication::clipboard()->setText(QString::fromStdString(text));
  QTest::keyClick(terminal_, Qt::Key_Insert, Qt::ShiftModifier);
  ASSERT_GT(terminal_->Session().PendingKeyCount(), 0u) << "the paste goes on from the event loop";

  PaintCounter paints(*terminal_, [this] { return terminal_->Session().PendingKeyCount() > 0; });
  QTimer repaint;
  QObject::connect(&repaint, &QTimer::timeout, terminal_, [this] { terminal_->update(); });
  repaint.start(5);
  QTest::keyClick(terminal_, Qt::Key_Z);
  QTest::keyClick(terminal_, Qt::Key_Up);

  std::string expected = text;
  for (char& c : expected) c = c == '\n' ? '\r' : c;
  expected += "z\x1b[A";
  const std::string got = line.ReadUntil(
      [&](const std::string& r) { return r.size() >= expected.size(); }, 60000, Settle);
  EXPECT_TRUE(got == expected) << "got " << got.size() << " of " << expected.size()
                               << " bytes, ending "
                               << got.substr(got.size() - std::min<size_t>(got.size(), 20));
  EXPECT_EQ(terminal_->Session().PendingKeyCount(), 0u);
  EXPECT_GT(paints.count, 0) << "the window painted while the paste went out";
}

TEST_F(TerminalWindowTest, InTheAnsiDisplayTheCursorAndFunctionKeysSendVtSequences) {
  Build(/*portWorks=*/true);
  QTest::keyClick(terminal_, Qt::Key_Up);
  QTest::keyClick(terminal_, Qt::Key_F1);
  EXPECT_EQ(device_->written, "") << "the line display sends nothing for them";
  terminal_->SetAnsiDisplay(true);
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* sent;
  } cases[] = {
      {Qt::Key_Up, {}, "\x1b[A"},
      {Qt::Key_Left, {}, "\x1b[D"},
      {Qt::Key_Home, {}, "\x1b[H"},
      {Qt::Key_End, {}, "\x1b[F"},
      {Qt::Key_Insert, {}, "\x1b[2~"},
      {Qt::Key_Delete, {}, "\x1b[3~"},
      {Qt::Key_PageUp, {}, "\x1b[5~"},
      {Qt::Key_PageDown, {}, "\x1b[6~"},
      {Qt::Key_F1, {}, "\x1bOP"},
      {Qt::Key_F12, {}, "\x1b[24~"},
      {Qt::Key_Right, Qt::ControlModifier, "\x1b[1;5C"},
      {Qt::Key_A, {}, "a"},
  };
  session_.LocalEcho = false;
  for (const auto& c : cases) {
    device_->written.clear();
    QTest::keyClick(terminal_, c.key, c.modifiers);
    EXPECT_EQ(device_->written, c.sent) << c.sent + 1;
  }
}

TEST_F(TerminalWindowTest, ShiftPageUpScrollsTheAnsiScreenBackAndTypingReturns) {
  Build(/*portWorks=*/true);
  terminal_->SetAnsiDisplay(true);
  const AnsiScreen& screen = terminal_->Ansi().Screen();
  std::string text;
  for (int i = 0; i < 100; ++i) text += "Zeile " + std::to_string(i) + "\r\n";
  device_->QueueRead(text.substr(0, 100));
  ReceiveFromLine(text.substr(100));
  ASSERT_GT(screen.ScrollbackCount(), 50);
  QTest::keyClick(terminal_, Qt::Key_PageUp, Qt::ShiftModifier);
  const int rows = screen.Rows();
  EXPECT_EQ(terminal_->Ansi().ScrolledBack(), rows);
  const std::string top = screen.RowText(terminal_->Ansi().ScreenRow(0), 0, 20);
  ReceiveFromLine("mehr\r\n");
  EXPECT_EQ(screen.RowText(terminal_->Ansi().ScreenRow(0), 0, 20), top) << "the view stays put";
  QTest::keyClick(terminal_, Qt::Key_PageDown, Qt::ShiftModifier);
  QTest::keyClick(terminal_, Qt::Key_PageUp, Qt::ShiftModifier);
  EXPECT_GT(terminal_->Ansi().ScrolledBack(), 0);
  QTest::keyClick(terminal_, Qt::Key_X);
  EXPECT_EQ(terminal_->Ansi().ScrolledBack(), 0);
}

// Ctrl+Shift+F: what is typed into the find bar is looked for back from the newest text, in the
// display shown; the match is selected and scrolled into view, Enter looks further, a text not
// there is said so, and Escape gives the terminal the keyboard back.
TEST_F(TerminalWindowTest, TheFindBarSelectsAMatchAndScrollsItIntoView) {
  Build(/*portWorks=*/true);
  ReceiveLines(30);
  QTest::keyClick(terminal_, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  FindBar& bar = terminal_->Finder();
  ASSERT_TRUE(bar.isVisible());
  ASSERT_TRUE(bar.Edit().hasFocus());
  QTest::keyClicks(&bar.Edit(), "line 3");
  EXPECT_EQ(terminal_->SelectedText(), "Line 3");
  EXPECT_GE(ViewRowOf("Line 3"), 0) << "scrolled back to it";
  QTest::keyClick(&bar.Edit(), Qt::Key_Return);
  EXPECT_EQ(terminal_->SelectedText(), "Line 3") << "the only match, found again";
  EXPECT_FALSE(bar.NothingFound());
  QTest::keyClicks(&bar.Edit(), "x");
  EXPECT_TRUE(bar.NothingFound());
  QTest::keyClick(&bar.Edit(), Qt::Key_Escape);
  EXPECT_FALSE(bar.isVisible());
  EXPECT_TRUE(terminal_->hasFocus());

  // The ANSI display on a UTF-8 line: its scroll-back, a wide character before the match.
  terminal_->SetAnsiDisplay(true);
  terminal_->SetLineCharset(LineCharset::Utf8);
  std::string text = "\xE6\x97\xA5\xE6\x9C\xAC Treffer eins\r\n";
  for (int i = 0; i < 60; ++i) text += "Zeile " + std::to_string(i) + " Treffer\r\n";
  ReceiveFromLine(text);
  QTest::keyClick(terminal_, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClicks(&bar.Edit(), "treffer e");
  EXPECT_EQ(terminal_->SelectedText(), "Treffer e");
  EXPECT_GT(terminal_->Ansi().ScrolledBack(), 0);
  EXPECT_GE(ViewRowOf("\xE6\x97\xA5\xE6\x9C\xAC Treffer eins"), 0);
  // Shift+Enter: forward from the oldest line, round to the newest.
  QTest::keyClick(&bar.Edit(), Qt::Key_Backspace);
  QTest::keyClick(&bar.Edit(), Qt::Key_Backspace);
  QTest::keyClick(&bar.Edit(), Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_GE(ViewRowOf("Zeile 0 "), 0);
  EXPECT_EQ(terminal_->SelectedText(), "Treffer");
}

}  // namespace
}  // namespace korvane
