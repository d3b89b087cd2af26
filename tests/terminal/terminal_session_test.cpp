#include "terminal/terminal_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/manual_clock.h"
#include "support/recording_menu_items.h"
#include "support/recording_notices.h"
#include "support/recording_script_runner.h"
#include "support/scripted_comm_device.h"
#include "support/scripted_questions.h"
#include "support/temp_directory.h"

namespace korvane {
namespace {

using testing::ScriptedCommDevice;
using namespace std::string_literals;

// Counts how often a failed dial disposed of the script monitor.
class CountingMonitor final : public ScriptMonitorCloser {
 public:
  void CloseScriptMonitor() override { ++closed; }
  int closed = 0;
};

// The window's part of typing, recorded.
class RecordingDisplay final : public TerminalDisplay {
 public:
  void ReturnToNewest() override { ++returns; }
  void ScreenChanged() override { ++screenChanges; }
  int returns = 0;
  int screenChanges = 0;
};

// A terminal session with no window: its port a scripted device (or one that cannot be
// opened), its script a recorder.
class TerminalSessionTest : public ::testing::Test {
 protected:
  void Open(bool portWorks = true) {
    const PortOpener opener = [this, portWorks](const char*, uint16_t, uint16_t) -> int16_t {
      return portWorks ? ScriptedCommDevice::Attach(device) : int16_t{-1};
    };
    terminal = std::make_unique<TerminalSession>(
        TerminalSession::Links{
            session, notices, questions, menu, capture, {}, monitor, clock, dir.Path(), opener},
        /*charWidth=*/8);
    terminal->SetScriptStepRunner(&runner);
    terminal->Open();
  }

  // Bytes the far end sends, taken by the polls.
  void Receive(const std::string& bytes) {
    device->QueueRead(bytes);
    while (!device->reads.empty()) terminal->Poll();
  }
  void Type(const std::string& ansi) {
    for (char c : ansi) terminal->TypeChar(static_cast<uint8_t>(c));
  }
  // The lines, each ended by '|'.
  std::string Lines() const {
    std::string text;
    const LineBuffer& lines = terminal->Lines();
    for (int16_t i = 0; i < lines.Count(); ++i) text += lines.Line(i) + "|";
    return text;
  }

  testing::TempDirectory dir;
  SessionState session;
  std::shared_ptr<ScriptedCommDevice::Script> device =
      std::make_shared<ScriptedCommDevice::Script>();
  testing::RecordingNotices notices;
  testing::ScriptedQuestions questions;
  testing::RecordingMenuItems items;
  MenuState menu{items};
  CaptureFile capture;
  CountingMonitor monitor;
  testing::ManualClock clock;
  testing::RecordingScriptRunner runner;
  std::unique_ptr<TerminalSession> terminal;
};

TEST_F(TerminalSessionTest, ReceivedBytesReachTheLinesTheCaptureAndTheScript) {
  Open();
  ASSERT_TRUE(capture.Open(dir.File("capture.log")));
  session.Connected = true;
  session.ScriptDone = false;  // a script waits for the prompt
  Receive("Willkommen\r\nName:\x07\x00 \x84"s);
  EXPECT_EQ(Lines(), "Willkommen|Name: \xE4|") << "bell and NUL go nowhere, OEM becomes ANSI";
  EXPECT_EQ(testing::TempDirectory::ReadAll(dir.File("capture.log")), "Willkommen\r\n");
  ASSERT_FALSE(runner.lines.empty());
  EXPECT_EQ(runner.lines.back(), "Name: \xE4");

  // A silent line while connected: the script is offered the empty line, and the poll keeps
  // the full pace for it.
  runner.lines.clear();
  const TerminalSession::PollPace pace = terminal->Poll();
  EXPECT_EQ(runner.lines, std::vector<std::string>{""});
  EXPECT_EQ(pace.Interval(), TerminalSession::kPollInterval);
  capture.Close();
}

TEST_F(TerminalSessionTest, ThePollSlowsDownOnceTheLineIsIdle) {
  Open();
  device->QueueRead("x");
  TerminalSession::PollPace pace = terminal->Poll();
  EXPECT_TRUE(pace.busy) << "bytes were taken";
  EXPECT_FALSE(pace.timed) << "received bytes count no ticks";
  EXPECT_EQ(pace.port, session.CommId);
  pace = terminal->Poll();
  EXPECT_FALSE(pace.busy);
  EXPECT_EQ(pace.Interval(), TerminalSession::kIdlePollInterval) << "the device has no handle";
  session.Dialling = true;
  pace = terminal->Poll();
  EXPECT_TRUE(pace.busy && pace.timed) << "a dial awaits the modem's answer";
  session.Dialling = false;
  session.TransferActive = true;
  pace = terminal->Poll();
  EXPECT_TRUE(pace.timed) << "the transfer's pump wants ticks";
}

// A typed character goes to the line in the OEM set; it shows (in the lines and, in the ANSI
// display, on the screen) with local echo on, unless the far end echoes it itself, and always
// when there is no port to send it to.
TEST_F(TerminalSessionTest, TypedCharactersAreSentAndShownAsTheEchoRuleSays) {
  struct Case {
    const char* name;
    bool portWorks;
    bool localEcho;
    uint16_t linkState;
    const char* written;
    bool shown;
  };
  const Case cases[] = {
      {"local echo", true, true, 0, "a\x84", true},
      {"no local echo", true, false, 0, "a\x84", false},
      {"the host echoes", true, true, LS_TELNET | LS_REMOTE_ECHO, "a\x84", false},
      {"no port", false, false, 0, "", true},
  };
  for (const bool ansi : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (ansi ? ", ANSI display" : ", line display"));
      session = SessionState{};
      device = std::make_shared<ScriptedCommDevice::Script>();
      Open(c.portWorks);
      session.LocalEcho = c.localEcho;
      device->linkState = c.linkState;
      terminal->SetAnsiDisplay(ansi);
      RecordingDisplay display;
      terminal->Attach(nullptr, &display);
      Type("a\xE4");
      EXPECT_EQ(device->written, c.written);
      EXPECT_EQ(Lines(), c.shown ? "a\xE4|" : "");
      EXPECT_EQ(terminal->Screen().RowText(0, 0, 5), ansi && c.shown ? "aä" : "");
      EXPECT_EQ(display.screenChanges, ansi && c.shown ? 2 : 0);
      terminal.reset();
    }
  }
}

TEST_F(TerminalSessionTest, ADialEndsWithTheModemsConnectOrWithAClick) {
  Open();
  session.Dialling = true;
  session.OffHook = true;
  Receive("ATDP555\r\r\nCONNECT 2400\r");
  EXPECT_FALSE(session.Dialling);
  EXPECT_TRUE(session.Connected);
  EXPECT_EQ(session.ResultText, "CONNECT 2400");
  EXPECT_EQ(Lines(), "") << "the modem's answers are not shown";
  EXPECT_EQ(notices.Sent(), (std::vector<Notice>{ShowStatus{}, ShowHint{}}));

  // A dial that gets no answer the program knows: a click ends it, and what comes is shown.
  session.Connected = false;
  session.Dialling = true;
  Receive("ATDP556\r");
  terminal->EndDialByClick();
  EXPECT_FALSE(session.Dialling);
  Receive("Hallo");
  EXPECT_EQ(Lines(), "Hallo|");
}

TEST_F(TerminalSessionTest, TheAnsiDisplayTakesTheSequencesAndTheLinesTheText) {
  using Terminal = ScriptedCommDevice::Terminal;
  Open();
  EXPECT_EQ(device->terminals, (std::vector<Terminal>{{"DUMB", 80, 25}}));
  terminal->SetAnsiDisplay(true);
  EXPECT_EQ(device->terminals.back(), (Terminal{"ANSI", 80, 25}));
  Receive("\x1b[2J\x1b[1;31mMen\x81\x1b[0m\r\n\x1b[6n");
  EXPECT_EQ(terminal->Screen().RowText(0, 0, 10), "Menü");
  EXPECT_EQ(Lines(), "Men\xFC||");
  EXPECT_EQ(device->written, "\x1b[2;1R") << "the cursor report goes to the line";
  terminal->Screen().Resize(20, 60);
  terminal->TellTerminal();
  EXPECT_EQ(device->terminals.back(), (Terminal{"ANSI", 60, 20}));
  terminal->SetAnsiDisplay(false);
  EXPECT_EQ(device->terminals.back(), (Terminal{"DUMB", 80, 25}));
}

// Typed as the user types: a paste goes out as the transmit queue has room, and what is typed
// meanwhile goes after it; before each piece the displays return to the newest lines.
TEST_F(TerminalSessionTest, APasteWaitsForRoomAndKeysTypedMeanwhileFollowIt) {
  Open();
  session.LocalEcho = false;
  RecordingDisplay display;
  terminal->Attach(nullptr, &display);
  device->transmitRoom = 3;
  ASSERT_TRUE(terminal->Paste("dir\nGrüße"));
  EXPECT_EQ(terminal->SendPendingKeys(), TerminalSession::kPollInterval) << "room for three";
  EXPECT_EQ(device->written, "dir");
  EXPECT_EQ(display.returns, 3);
  EXPECT_FALSE(terminal->ReadyForTyping());
  EXPECT_EQ(terminal->TypeKey('!'), TerminalSession::Typed::Waiting);
  EXPECT_EQ(terminal->TypeAnsiKey(AnsiKey::Up, {}), TerminalSession::Typed::Waiting);

  device->transmitRoom = 5000;
  EXPECT_EQ(terminal->SendPendingKeys(), -1) << "everything went out";
  EXPECT_EQ(device->written,
            "dir\rGr\x81\xE1"
            "e!\x1b[A");
  EXPECT_EQ(terminal->PendingKeyCount(), 0u);
  EXPECT_TRUE(terminal->ReadyForTyping());
  EXPECT_EQ(terminal->TypeKey('x'), TerminalSession::Typed::Sent);
  EXPECT_EQ(device->written.back(), 'x');

  // During a file transfer nothing is pasted, and what waits stays until it is over.
  session.TransferActive = true;
  EXPECT_FALSE(terminal->Paste("ls\n"));
  device->transmitRoom = 0;
  terminal->TypeKey('y');
  EXPECT_EQ(terminal->SendPendingKeys(), TerminalSession::kPollInterval);
  EXPECT_EQ(device->written.back(), 'x');
  session.TransferActive = false;
  device->transmitRoom = 5000;
  EXPECT_EQ(terminal->SendPendingKeys(), -1);
  EXPECT_EQ(device->written.back(), 'y');
}

// A Linux host's UTF-8: shown right on the ANSI screen (a wide character in two cells), the
// lines, the capture and the scripts get ANSI ('?' where it has no place), and typed and pasted
// umlauts go out as UTF-8. Malformed bytes show as the replacement character.
TEST_F(TerminalSessionTest, AUtf8LineShowsTheHostsTextAndSendsTypedTextAsUtf8) {
  Open();
  terminal->SetAnsiDisplay(true);
  terminal->SetLineCharset(LineCharset::Utf8);
  session.LocalEcho = false;
  // Cut in the middle of a character between two polls.
  Receive("\x1b[1;1H\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xE2\x82\xAC \xE6\x97");
  Receive("\xA5\xE6\x9C\xAC!\r\n");
  const AnsiScreen& screen = terminal->Screen();
  const std::u32string glyphs = U"äöüß€ 日 本 !";
  const uint8_t widths[] = {1, 1, 1, 1, 1, 1, 2, 0, 2, 0, 1};
  for (int column = 0; column < 11; ++column) {
    SCOPED_TRACE(column);
    EXPECT_EQ(screen.Cell(0, column).width, widths[column]);
    if (widths[column] != 0) {
      EXPECT_EQ(screen.Cell(0, column).glyph, glyphs[column]);
    }
  }
  EXPECT_EQ(screen.RowText(0, 0, 80), "äöüß€ 日本!");
  EXPECT_EQ(Lines(),
            "\xE4\xF6\xFC\xDF\x80 ??"
            "!||");

  Receive(
      "a\xFF\xE6\x97\x1b[mb\xED\xA0\x80"
      "c\r\n");
  EXPECT_EQ(screen.RowText(1, 0, 80), "a\uFFFD\uFFFDb\uFFFD\uFFFD\uFFFDc");
  EXPECT_EQ(Lines(),
            "\xE4\xF6\xFC\xDF\x80 ??"
            "!|a??b???c||");

  Type("\xE4\xF6\xFC\xDF\x80x");
  EXPECT_EQ(device->written, "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xE2\x82\xACx");
  device->written.clear();
  // Pasted and typed text keeps what ANSI has no place for: it goes out as it is.
  ASSERT_TRUE(terminal->Paste("Grüße 日本\n"));
  EXPECT_EQ(terminal->SendPendingKeys(), -1);
  EXPECT_EQ(terminal->TypeText("→ 日"), TerminalSession::Typed::Sent);
  EXPECT_EQ(device->written, "Grüße 日本\r→ 日");
  // With local echo the screen shows it, the lines get '?'.
  session.LocalEcho = true;
  EXPECT_EQ(terminal->TypeText("本"), TerminalSession::Typed::Sent);
  EXPECT_EQ(screen.RowText(2, 0, 80), "本");
  EXPECT_EQ(Lines().substr(Lines().size() - 2), "?|");
  Receive("\r\n");

  // Back on a CP437 line the same bytes are code page 437 again.
  terminal->SetLineCharset(LineCharset::Oem);
  Receive("\x84\r\n");
  EXPECT_EQ(screen.RowText(3, 0, 80), "ä");
}

// With time stamps each captured line starts with the time it ended at, from the session's
// clock; the lines on the screen stay as they came.
TEST_F(TerminalSessionTest, CapturedLinesStartWithTheirTimeWhenAsked) {
  Open();
  ASSERT_TRUE(capture.Open(dir.File("capture.log")));
  terminal->SetCaptureTimeStamps(true);
  clock.SetTimeOfDay(9, 5, 7);
  Receive("Willkommen\r\n");
  clock.SetTimeOfDay(23, 59, 59);
  Receive("Name: \x84\r\n");
  terminal->SetCaptureTimeStamps(false);
  Receive("Ende\r\n");
  capture.Close();
  EXPECT_EQ(testing::TempDirectory::ReadAll(dir.File("capture.log")),
            "[09:05:07] Willkommen\r\n[23:59:59] Name: \xE4\r\nEnde\r\n");
  EXPECT_EQ(Lines(), "Willkommen|Name: \xE4|Ende||");
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// A ZMODEM sender's start, cut over reads anywhere (also inside the start), is seen once:
// what came before it shows, the poll then leaves the port alone (a second start waiting
// there is the receive's) until the start is taken, which it is exactly once. Off, the same
// bytes are ordinary text.
TEST_F(TerminalSessionTest, AZmodemStartSplitOverReadsIsTakenOnceAndNotWhenOff) {
  const std::string start =
      "**\x18"
      "B00000000000000\r\x8A\x11";
  const std::vector<std::vector<std::string>> cuts = {
      {"rz\r\n" + start},
      {"rz\r\n*", "*\x18", "B0", start.substr(5)},
      {"rz\r\n**\x18", "B00", start.substr(6)},
  };
  for (const std::vector<std::string>& reads : cuts) {
    SCOPED_TRACE(reads.size());
    Open();
    for (const std::string& r : reads) device->QueueRead(r);
    device->QueueRead(start);  // the sender's next request, for the receive
    TerminalSession::PollPace pace;
    for (size_t i = 0; i < reads.size() + 2; ++i) pace = terminal->Poll();
    EXPECT_TRUE(pace.zmodemStart);
    EXPECT_FALSE(device->reads.empty()) << "the sender's next request waits for the receive";
    EXPECT_EQ(Lines().substr(0, 2), "rz");
    EXPECT_TRUE(terminal->ZmodemStart().TakeStart());
    EXPECT_FALSE(terminal->ZmodemStart().TakeStart()) << "one start, one receive";
    device->reads.clear();  // the receive took them
    device->QueueRead("ok");
    EXPECT_FALSE(terminal->Poll().zmodemStart);
    EXPECT_NE(Lines().find("ok"), std::string::npos) << "the poll reads again";
    terminal->Close();
  }

  Open();
  terminal->ZmodemStart().SetEnabled(false);
  for (const std::string& r : cuts[1]) device->QueueRead(r);
  for (size_t i = 0; i < cuts[1].size(); ++i) EXPECT_FALSE(terminal->Poll().zmodemStart);
  EXPECT_FALSE(terminal->ZmodemStart().TakeStart());
  EXPECT_NE(Lines().find("B00"), std::string::npos) << "off: the start is text";
}

}  // namespace
}  // namespace korvane
