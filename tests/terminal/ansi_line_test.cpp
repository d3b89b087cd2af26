// The ANSI display between the serial line and the character pipeline: the screen takes the
// whole stream, the lines, the capture file and the scripts its text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "session/session_state.h"
#include "support/manual_clock.h"
#include "support/recording_menu_items.h"
#include "support/recording_notices.h"
#include "support/recording_script_runner.h"
#include "support/recording_terminal_view.h"
#include "support/scripted_comm_device.h"
#include "support/scripted_questions.h"
#include "terminal/ansi_feed.h"
#include "terminal/received_char_pipeline.h"
#include "terminal/serial_link.h"

namespace korvane {
namespace {

using testing::ScriptedCommDevice;

// Everything the screen shows, for comparing two screens.
std::string Snapshot(const AnsiScreen& screen) {
  // Each cell becomes glyph/foreground/background, so two screens with the same text but different
  // colours compare unequal.
  std::string out;
  for (int r = 0; r < screen.Rows(); ++r) {
    for (int c = 0; c < screen.Columns(); ++c) {
      const AnsiCell cell = screen.Cell(r, c);
      out += std::to_string(cell.glyph) + "/" + std::to_string(cell.foreground) + "/" +
             std::to_string(cell.background) + " ";
    }
    out += "\n";
  }
  // The cursor goes last: equal cells can still hide a cursor left in another place.
  out += std::to_string(screen.CursorRow()) + "," + std::to_string(screen.CursorColumn());
  return out;
}

// The serial link of the terminal window on a scripted port, its pipeline with the line
// buffer, and the ANSI display's feed and screen.
struct AnsiLine {
  // The link is built before the pipeline and the feed, so it gets them by pointer here; the port
  // is opened only once everything is connected.
  AnsiLine() {
    link.SetPipeline(&pipeline);
    link.SetScriptStepRunner(&runner);
    pipeline.SetScriptStepRunner(&runner);
    link.SetAnsiFeed(&feed);
    // What the screen answers goes out through the link, so a test finds it in device->written.
    screen.SetAnswerSink([this](std::string_view bytes) {
      link.PortWrite(bytes.data(), static_cast<int16_t>(bytes.size()));
    });
    link.Open();
  }
  // This body runs before any member is destroyed, so the pipeline, feed and runner the link
  // points to still exist during Store().
  ~AnsiLine() { link.Store(); }

  // Each piece is one read of the port, taken by one poll.
  void Receive(const std::vector<std::string>& pieces) {
    for (const std::string& piece : pieces) {
      device->QueueRead(piece);
      link.Poll();
    }
  }
  // The bar stands between lines, so a trailing one means that the last line is empty: "A|" is the
  // line A, ended, and a fresh line after it.
  std::string Lines() const {
    std::string out;
    for (int16_t i = 0; i < lines.Count(); ++i) out += (i ? "|" : "") + lines.Line(i);
    return out;
  }

  // Members are built in this order and destroyed in reverse, so what another member refers to has
  // to stand above it: menu before menuState, session and view before link, link before pipeline,
  // screen before feed.
  SessionState session;
  // Shared with the device attached to the link: the test queues reads here and looks at what was
  // written.
  std::shared_ptr<ScriptedCommDevice::Script> device =
      std::make_shared<ScriptedCommDevice::Script>();
  testing::RecordingTerminalView view;
  testing::ScriptedQuestions questions;
  testing::RecordingMenuItems menu;
  MenuState menuState{menu};
  testing::RecordingNotices notices;
  testing::ManualClock clock;
  testing::RecordingScriptRunner runner;
  LineBuffer lines{LineBuffer::kTerminalLines, 8};
  SerialLink link{
      {session, view, questions, menuState, clock, std::string(),
       [this](const char*, uint16_t, uint16_t) { return ScriptedCommDevice::Attach(device); }}};
  ReceivedCharPipeline pipeline{session, lines, view, notices, link};
  AnsiScreen screen;
  AnsiFeed feed{screen};
};

// The lines differ from the screen in more than the missing sequences: the box bytes C9 CD BB
// arrive as +-+, and ESC followed by 84 leaves E4.
TEST(AnsiLineTest, TheLinesGetTheTextWithoutSequencesWhereverTheStreamIsCut) {
  const struct {
    const char* what;
    std::string stream;
    std::string lines;  // the line buffer's lines, joined by |
    int beeps;
  } cases[] = {
      {"clear and home", "\x1b[2J\x1b[1;1HHallo\r\nWelt", "Hallo|Welt", 0},
      {"colours inside a word", "\x1b[1;33;44mlog\x1b[0;5min:\x1b[m ", "login: ", 0},
      {"private and odd parameters", "\x1b[?25l\x1b[=7hA\x1b[0;1;2;3;4;5;6;7mB", "AB", 0},
      {"a title ended by BEL, which does not beep", "\x1b]0;Titel\x07Text", "Text", 0},
      {"a control string ended by ESC \\", "\x1bP1;2|xyz\x1b\\Ende", "Ende", 0},
      {"save, restore, charset",
       "\x1b"
       "7\x1b(BAB\x1b"
       "8\x1b[s\x1b[uC",
       "ABC", 0},
      {"box drawing is text", "\xC9\xCD\xBB\r\n", "\x2B-\x2B|", 0},
      {"a bell outside a sequence beeps",
       "A\x07"
       "B",
       "AB", 1},
      {"other controls stay with the screen", "\x0E\x0F\x0CX\x01Y", "XY", 0},
      {"CAN ends a sequence", "\x1b[12\x18Z", "Z", 0},
      {"a carriage return inside a sequence still ends the line", "A\x1b[3\rB", "A|", 0},
      {"NUL is dropped", std::string("N\0U", 3), "NU", 0},
      {"escape, then a letter of the upper half", "\x1b\x84x", "\xE4x", 0},
  };
  for (const auto& c : cases) {
    AnsiLine whole;
    whole.Receive({c.stream});
    EXPECT_EQ(whole.Lines(), c.lines) << c.what;
    EXPECT_EQ(whole.view.beeps, c.beeps) << c.what;
    // The uncut run is the reference: this test checks that the screen does not depend on the cut,
    // not what it shows.
    const std::string screen = Snapshot(whole.screen);
    // Both pieces hold at least one byte, so the three bytes of A, BEL, B give two cuts. Each cut
    // gets a fresh line, as parser state left from the previous one would spoil the result.
    for (size_t cut = 1; cut < c.stream.size(); ++cut) {
      AnsiLine split;
      split.Receive({c.stream.substr(0, cut), c.stream.substr(cut)});
      EXPECT_EQ(split.Lines(), c.lines) << c.what << ", cut at " << cut;
      EXPECT_EQ(split.view.beeps, c.beeps) << c.what << ", cut at " << cut;
      EXPECT_EQ(Snapshot(split.screen), screen) << c.what << ", cut at " << cut;
    }
  }
}

TEST(AnsiLineTest, AScriptWaitingForAWordSeesItInAColouredPrompt) {
  AnsiLine line;
  line.session.ScriptDone = false;
  // The word comes in three reads with colour changes between its letters, so neither a read nor
  // the raw stream holds it whole.
  line.Receive({"\x1b[2J\x1b[10;30H\x1b[1;32mlo", "\x1b[0mg\x1b[33min", ":\x1b[0m "});
  // back() on an empty vector is undefined, so the test has to stop here if no line reached the
  // runner.
  ASSERT_FALSE(line.runner.lines.empty());
  EXPECT_EQ(line.runner.lines.back(), "login: ");
  // Positions in the sequence count from 1, those of the screen from 0: 10;30 is row 9 with 29
  // blanks before the text. RowText leaves out the blank after the colon, which the runner's line
  // keeps.
  EXPECT_EQ(line.screen.RowText(9, 0, 80), std::string(29, ' ') + "login:");
}

TEST(AnsiLineTest, TheCursorPositionReportIsAnsweredOnTheLine) {
  AnsiLine line;
  // The request is cut before its final letter, so it can be answered only after the second read.
  // It is no text, hence the empty lines below.
  line.Receive({"\x1b[2J\x1b[12;40H\x1b[6", "n"});
  EXPECT_EQ(line.device->written, "\x1b[12;40R");
  EXPECT_EQ(line.Lines(), "");
}

TEST(AnsiLineTest, WhileDiallingNothingShowsButTheModemsAnswerIsSeen) {
  AnsiLine line;
  line.session.Dialling = true;
  // The modem's answer and the remote's first screen come in one read, so the change from dialling
  // to connected has to take effect in the middle of it.
  line.Receive({"\r\nCONNECT 2400\r\n\x1b[2J\x1b[H\x1b[1;31mWillkommen"});
  EXPECT_TRUE(line.session.Connected);
  EXPECT_EQ(line.session.ResultText, "CONNECT 2400");
  EXPECT_EQ(line.screen.RowText(0, 0, 80), "Willkommen");
  // Colour 31 is palette entry 1, and bold moves it up by 8 to entry 9.
  EXPECT_EQ(line.screen.Cell(0, 0).foreground, kAnsiPalette[9]);
  for (int r = 1; r < line.screen.Rows(); ++r) EXPECT_EQ(line.screen.RowText(r, 0, 80), "") << r;
}

TEST(AnsiLineTest, WithoutTheFeedEverythingGoesToTheLinesAsBefore) {
  AnsiLine line;
  // The constructor has connected the feed, so it is taken away before the first byte; the escape
  // sequence then reaches the line buffer unfiltered.
  line.link.SetAnsiFeed(nullptr);
  line.Receive({"\x1b[1mA"});
  EXPECT_EQ(line.Lines(), "\x1b[1mA");
}

}  // namespace
}  // namespace korvane
