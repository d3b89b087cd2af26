/*
 * Drives ReceivedCharPipeline with received and typed characters and checks where they end up: the
 * response line, the stored lines, the port, the script, the capture file and the view.
 * SessionState is shared between test and pipeline: a test sets its flags to choose the path,
 * feeds text, then reads the flags back along with what the recording doubles collected. While
 * dialling, characters build up a modem response that is judged at the carriage return; otherwise
 * they also reach the screen lines. The last test compares HandleReceivedText with HandleChar on
 * two identical setups.
 */
#include "terminal/received_char_pipeline.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "session/session_state.h"
#include "support/recording_notices.h"
#include "support/recording_port_writer.h"
#include "support/recording_script_runner.h"
#include "support/recording_terminal_view.h"
#include "support/temp_directory.h"

namespace korvane {
namespace {

using testing::RecordingNotices;
using testing::RecordingPortWriter;
using testing::RecordingScriptRunner;
using testing::RecordingTerminalView;
using testing::TempDirectory;

constexpr int16_t kAdvance = 8;

// Counts the calls, so a test can tell one closing of the monitor from none or several.
class CountingMonitorCloser final : public ScriptMonitorCloser {
 public:
  void CloseScriptMonitor() override { ++closed; }
  int closed = 0;
};

// A fresh session here has local echo on, a usable port and no script in progress; tests change
// just the flags their case needs.
class PipelineTest : public ::testing::Test {
 protected:
  PipelineTest() {
    pipeline.SetScriptStepRunner(&runner);
    pipeline.SetScriptMonitorCloser(&monitor);
  }

  // The cast to uint8_t keeps bytes above 0x7F positive: where char is signed, '\xE4' would
  // otherwise be passed on as -28. The flag true marks the character as coming from the port,
  // false in Type as coming from the keyboard.
  void Receive(std::string_view text) {
    for (char c : text) pipeline.HandleChar(static_cast<uint8_t>(c), true);
  }
  void Type(std::string_view text) {
    for (char c : text) pipeline.HandleChar(static_cast<uint8_t>(c), false);
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (int16_t i = 0; i < lines.Count(); ++i) out.push_back(lines.Line(i));
    return out;
  }
  // Clearing ScriptDone is what makes the pipeline offer lines to the runner.
  void StartScript() { session.ScriptDone = false; }
  void Connect() {
    session.OffHook = true;
    session.Connected = true;
  }

  SessionState session;
  LineBuffer lines{LineBuffer::kTerminalLines, kAdvance};
  RecordingTerminalView view;
  RecordingNotices notices;
  RecordingPortWriter port;
  RecordingScriptRunner runner;
  CountingMonitorCloser monitor;
  // Declared last, because it is built on references to the members above: they must exist before
  // it and outlive it.
  ReceivedCharPipeline pipeline{session, lines, view, notices, port};
};

// The result runs from the first capital to the end of the text, so "12 BUSY" loses its first
// three characters. Without a capital the result is empty.
TEST(ExtractResultText, StartsAtTheFirstCapitalLetter) {
  EXPECT_EQ(ExtractResultText("\nCONNECT 2400"), "CONNECT 2400");
  EXPECT_EQ(ExtractResultText("12 BUSY"), "BUSY");
  EXPECT_EQ(ExtractResultText("no capitals"), "");
  EXPECT_EQ(ExtractResultText(""), "");
}

TEST_F(PipelineTest, DialAnsweredWithConnect) {
  SessionState& s = session;
  s.Dialling = true;
  s.OffHook = true;
  bool connectedAtStatus = false;
  // Records the flag at the moment of the notice: whoever handles ShowStatus reads the session, so
  // Connected has to be set before it is sent.
  notices.OnSend([&](const Notice& n) {
    if (std::holds_alternative<ShowStatus>(n)) connectedAtStatus = session.Connected;
  });

  // The first carriage return ends an empty response line, and the line feed then opens the next
  // one and stays in it. Nothing is decided until the closing carriage return, since more text
  // could still follow "CONNECT 2400".
  Receive("\r\nCONNECT 2400");
  EXPECT_TRUE(notices.Sent().empty());
  EXPECT_EQ(s.ResponseLine, "\nCONNECT 2400");

  Receive("\r");
  EXPECT_EQ(s.ResultText, "CONNECT 2400");
  EXPECT_EQ(view.beeps, 1);
  EXPECT_EQ(view.focus_requests, 1);
  EXPECT_FALSE(s.Dialling);
  EXPECT_TRUE(s.Connected);
  EXPECT_TRUE(s.ConnectFresh);
  EXPECT_TRUE(s.OffHook);
  EXPECT_TRUE(connectedAtStatus);
  EXPECT_EQ(notices.Sent(), (std::vector<Notice>{ShowStatus{}, ShowHint{}}));
  EXPECT_TRUE(s.ResponseLine.empty());
  // Modem responses are never shown.
  EXPECT_EQ(lines.Count(), 0);
  EXPECT_TRUE(view.draws.empty());

  // The line feed after it already belongs to the session, and a later "OK" line ends it.
  Receive("\nOK\r");
  EXPECT_FALSE(s.Connected);
  EXPECT_FALSE(s.OffHook);
  EXPECT_TRUE(s.ResultText.empty());
}

struct FailedDialCase {
  const char* line;
  const char* result;
};

class FailedDial : public PipelineTest, public ::testing::WithParamInterface<FailedDialCase> {};

// Each line ends the call attempt: the hook goes down, the script is marked done and its monitor
// closed once. Unlike a connect there is no beep, and Dialling stays set. The response line is not
// offered to the script either.
TEST_P(FailedDial, EndsTheScriptButKeepsDialling) {
  SessionState& s = session;
  s.Dialling = true;
  s.OffHook = true;
  StartScript();

  Receive(GetParam().line);
  EXPECT_EQ(s.ResultText, GetParam().result);
  EXPECT_FALSE(s.OffHook);
  EXPECT_TRUE(s.ScriptDone);
  EXPECT_TRUE(s.Dialling);
  EXPECT_FALSE(s.Connected);
  EXPECT_EQ(monitor.closed, 1);
  EXPECT_EQ(view.beeps, 0);
  EXPECT_EQ(notices.Sent(), (std::vector<Notice>{ShowHint{}, ShowHook{}}));
  EXPECT_TRUE(runner.lines.empty());
}

// BUSY counts even with text around it, and the result keeps what follows the word. "NO ANSWER "
// keeps its trailing space, since the text is cut at the front and not at the end.
INSTANTIATE_TEST_SUITE_P(Results, FailedDial,
                         ::testing::Values(FailedDialCase{"\r\nNO CARRIER\r", "NO CARRIER"},
                                           FailedDialCase{"\r\nBUSY\r", "BUSY"},
                                           FailedDialCase{"\r\n3 BUSY now\r", "BUSY now"},
                                           FailedDialCase{"\r\nNO DIALTONE\r", "NO DIALTONE"},
                                           FailedDialCase{"\r\nNO ANSWER \r", "NO ANSWER "},
                                           FailedDialCase{"\r\nERROR\r", "ERROR"}));

TEST_F(PipelineTest, AFailureWordInsideALineIsNoResult) {
  session.Dialling = true;
  session.OffHook = true;
  // ERROR and NO DIALTONE are not searched for inside a line as BUSY is, so an echoed dial command
  // containing "ERROR-BOX" does not end the call.
  Receive("ATDT ERROR-BOX\r");
  Receive("NO DIALTONE here\r");
  EXPECT_TRUE(session.OffHook);
  EXPECT_TRUE(session.ResultText.empty());
}

TEST_F(PipelineTest, ResultWordsAreCaseSensitive) {
  session.Dialling = true;
  session.OffHook = true;
  Receive("busy\rconnect\r");
  EXPECT_TRUE(session.OffHook);
  EXPECT_TRUE(session.Dialling);
  EXPECT_TRUE(notices.Sent().empty());
}

// The field connected is the state before the line arrives, and ends tells whether the line takes
// the session off the hook.
struct LineEndCase {
  const char* line;
  bool connected;
  bool ends;
};

class ConnectionEnd : public PipelineTest, public ::testing::WithParamInterface<LineEndCase> {};

TEST_P(ConnectionEnd, ByLineContent) {
  SessionState& s = session;
  s.OffHook = true;
  s.Connected = GetParam().connected;
  s.ResultText = "CONNECT 2400";
  StartScript();

  Receive(GetParam().line);
  if (GetParam().ends) {
    EXPECT_FALSE(s.OffHook);
    EXPECT_FALSE(s.Connected);
    EXPECT_TRUE(s.ResultText.empty());
    // The order differs from a failed dial, which sends ShowHint before ShowHook.
    EXPECT_EQ(notices.Sent(), (std::vector<Notice>{ShowHook{}, ShowStatus{}, ShowHint{}}));
  } else {
    EXPECT_TRUE(s.OffHook);
    EXPECT_EQ(s.Connected, GetParam().connected);
    EXPECT_EQ(s.ResultText, "CONNECT 2400");
    EXPECT_TRUE(notices.Sent().empty());
  }
  // The script is left as it was either way.
  EXPECT_FALSE(s.ScriptDone);
  EXPECT_TRUE(s.ResponseLine.empty());
}

// OK must be the whole line apart from a leading line feed, and it counts only while connected. NO
// CARRIER is found anywhere in the line and ends the call even when Connected is false.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConnectionEnd,
    ::testing::Values(LineEndCase{"OK\r", true, true}, LineEndCase{"\nOK\r", true, true},
                      LineEndCase{"OK \r", true, false}, LineEndCase{"OKAY\r", true, false},
                      LineEndCase{" OK\r", true, false}, LineEndCase{"OK\r", false, false},
                      LineEndCase{"xx NO CARRIER yy\r", true, true},
                      LineEndCase{"xx NO CARRIER yy\r", false, true}));

TEST_F(PipelineTest, TypedWithoutEchoGoesOnlyToThePort) {
  session.LocalEcho = false;
  StartScript();
  Type("a\xE4");
  // A character message with 0 as its second argument takes the typed path too, so the carriage
  // return reaches the port.
  pipeline.HandleCharMessage('\r', 0);
  EXPECT_EQ(port.Bytes(), "a\x84\r");  // ANSI ä goes out as OEM 0x84
  EXPECT_EQ(lines.Count(), 0);
  EXPECT_TRUE(runner.lines.empty());
  EXPECT_TRUE(session.ResponseLine.empty());
  EXPECT_TRUE(view.draws.empty());
}

TEST_F(PipelineTest, AFarEndThatEchoesSilencesTheLocalEcho) {
  StartScript();
  port.SetRemoteEchoes(true);
  // With the far end echoing, showing the keys here as well would put "ab" on the screen twice.
  // The script waits for the echo too.
  Type("ab\r");
  EXPECT_EQ(port.Bytes(), "ab\r");
  EXPECT_EQ(lines.Count(), 0) << "shown when the echo comes back, not before";
  EXPECT_TRUE(runner.lines.empty());
  EXPECT_TRUE(session.LocalEcho) << "the setting stays the user's";
  Receive("ab\r");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"ab", ""}));

  session.PortFailed = true;  // nothing goes out: shown here all the same
  Type("x");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"ab", "x"}));
}

TEST_F(PipelineTest, TypedWithEchoIsStoredOfferedThenSent) {
  StartScript();
  std::vector<std::string> lastLineAtWrite;
  // The hook runs inside the write and sees the last line as it is then. It already holds the
  // character being sent, which proves that storing comes before sending.
  port.OnWrite([&](std::string_view) {
    lastLineAtWrite.push_back(lines.Line(static_cast<int16_t>(lines.Count() - 1)));
  });

  Type("a\xE4");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"a\xE4"}));
  EXPECT_EQ(port.Bytes(), "a\x84");
  EXPECT_EQ(lastLineAtWrite, (std::vector<std::string>{"a", "a\xE4"}));
  // The script sees the ANSI text as stored, while the port gets the OEM byte. The lone "a" is not
  // offered; the first offer comes with the second character.
  EXPECT_EQ(runner.lines, (std::vector<std::string>{"a\xE4"}));
  EXPECT_EQ(view.draws, (std::vector<RecordingTerminalView::Draw>{{'a', 0, 8}, {'\xE4', 1, 16}}));
}

TEST_F(PipelineTest, ReceivedCharactersAreNotSent) {
  Receive("hello\r");
  EXPECT_TRUE(port.Bytes().empty());
  EXPECT_EQ(Lines(), (std::vector<std::string>{"hello", ""}));
}

TEST_F(PipelineTest, EchoedOkLineEndsTheConnection) {
  Connect();
  // Echoed keys run through the same line check as received ones, so typing OK ends the
  // connection. The carriage return that triggers this is still sent.
  Type("OK\r");
  EXPECT_EQ(port.Bytes(), "OK\r");
  EXPECT_FALSE(session.Connected);
  EXPECT_FALSE(session.OffHook);
}

TEST_F(PipelineTest, TypedWhileDiallingIsNeitherShownNorSent) {
  session.Dialling = true;
  // During a dial a key joins the modem's response line and goes nowhere else, even with local
  // echo on.
  Type("5");
  EXPECT_TRUE(port.Bytes().empty());
  EXPECT_EQ(lines.Count(), 0);
  EXPECT_EQ(session.ResponseLine, "5");
}

TEST_F(PipelineTest, TypedWithUnusablePortIsShownLocally) {
  session.LocalEcho = false;
  session.PortFailed = true;
  // A failed port overrides the echo setting: with nothing sent, no echo could come back, and the
  // key would vanish.
  Type("x");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"x"}));
}

TEST_F(PipelineTest, ScrolledBackStoresButDoesNotSendOrDraw) {
  view.scrolled_back = true;
  Type("a");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"a"}));
  EXPECT_EQ(view.updates, (std::vector<int16_t>{0}));
  EXPECT_TRUE(port.Bytes().empty());
  EXPECT_TRUE(view.draws.empty());
}

TEST_F(PipelineTest, LineFeedAfterCarriageReturnIsFolded) {
  StartScript();
  // "A" alone is not offered, "B" offers "AB", and the carriage return offers the finished line a
  // second time.
  Receive("AB\r\nC");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"AB", "C"}));
  // The folded line feed is not offered, and "C" starts a fresh line that is not offered alone.
  EXPECT_EQ(runner.lines, (std::vector<std::string>{"AB", "AB"}));
  EXPECT_EQ(session.LastChar, 'C');
}

TEST_F(PipelineTest, LineFeedBeforeCarriageReturnStaysInTheResponseLine) {
  StartScript();
  // The line feed arrives before the carriage return here, so it is not folded: it is offered as
  // "AB\n", and the carriage return repeats that. The stored screen line stays "AB".
  Receive("AB\n\rC");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"AB", "C"}));
  EXPECT_EQ(runner.lines, (std::vector<std::string>{"AB", "AB\n", "AB\n"}));
}

TEST_F(PipelineTest, CapturesTheEditedLine) {
  TempDirectory dir;
  CaptureFile capture;
  ASSERT_TRUE(capture.Open(dir.File("log.txt")));
  pipeline.SetCaptureFile(&capture);

  // A line is written when its carriage return arrives, so the backspace has already taken effect
  // and "ac" goes out. "rest" has no carriage return and is missing from the file even after
  // Close.
  Receive("\rab\bc\r\nrest");
  capture.Close();
  // The first carriage return meets an empty buffer: only the line end.
  EXPECT_EQ(TempDirectory::ReadAll(dir.File("log.txt")), "\r\nac\r\n");
}

TEST_F(PipelineTest, ClosedCaptureFileGetsNothing) {
  CaptureFile capture;
  // Attaching a capture file is not enough to capture: this one was not opened, and the carriage
  // return must pass without a write.
  pipeline.SetCaptureFile(&capture);
  Receive("ab\r");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"ab", ""}));
}

TEST_F(PipelineTest, ALineTheCaptureFileCannotTakeCallsTheFailureHandler) {
  CaptureFile capture;
  // On Linux this device opens normally but fails writes as if the disk were full, so the error
  // shows up at the first line and not at Open.
  ASSERT_TRUE(capture.Open("/dev/full"));
  pipeline.SetCaptureFile(&capture);
  int failures = 0;
  // The handler is called while the pipeline is still handling a character, and it closes the very
  // file the pipeline points to. With the file closed, "two" is not tried, so the count stays at
  // 1.
  pipeline.SetCaptureFailureHandler([&] {
    ++failures;
    capture.Close();  // as the main window stops the capture
  });
  Receive("one\rtwo\r");
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"one", "two", ""}));  // the session goes on
}

TEST_F(PipelineTest, OneCharacterPromptIsNeverOfferedAlone) {
  StartScript();
  Receive("\r>");
  EXPECT_TRUE(runner.lines.empty());
  // The prompt stays in the response line, so "x" makes it two characters long and ">x" is
  // offered, then once more at the carriage return.
  Receive("x\r");
  EXPECT_EQ(runner.lines, (std::vector<std::string>{">x", ">x"}));
}

TEST_F(PipelineTest, NothingOfferedWithoutAScriptInProgress) {
  Receive("abc\r");
  EXPECT_TRUE(runner.lines.empty());
  // Either flag is enough: ScriptDone is still true here. "d" alone is too short, so "de" is the
  // first offer.
  session.StepDone = false;  // a statement still running counts as a script in progress
  Receive("de");
  EXPECT_EQ(runner.lines, (std::vector<std::string>{"de"}));
}

TEST_F(PipelineTest, ResponseLineAndOfferedTextStopAt255) {
  StartScript();
  Receive(std::string(300, 'x'));
  EXPECT_EQ(session.ResponseLine.size(), 255u);
  ASSERT_FALSE(runner.lines.empty());
  EXPECT_EQ(runner.lines.back(), std::string(255, 'x'));
  EXPECT_EQ(lines.Line(0).size(), 255u);

  // A "NO CARRIER" past the 255th character is never seen.
  Connect();
  // No carriage return came after the 300 characters, so the response line is still full and these
  // letters are dropped. The carriage return then judges a line of 255 x.
  Receive("NO CARRIER\r");
  EXPECT_TRUE(session.Connected);
}

// Received text handed over in one piece does to the lines, the session and the script what
// the same characters do one by one, whatever state the pipeline is in; the view is told at
// least once after the last character, as it would have been after it alone.
TEST(PipelineText, HandedOverAtOnceActsAsCharacterByCharacter) {
  // One complete setup per way of feeding, so that neither run can influence the other.
  struct Side {
    SessionState session;
    LineBuffer lines{LineBuffer::kTerminalLines, kAdvance};
    RecordingTerminalView view;
    RecordingNotices notices;
    RecordingPortWriter port;
    RecordingScriptRunner runner;
    ReceivedCharPipeline pipeline{session, lines, view, notices, port};
  };
  struct Case {
    const char* what;
    std::string first;  // handed over character by character on both sides beforehand
    std::string text;
    bool dialling;
    bool script;
    bool scrolledBack;
  };
  const std::string longLine(300, 'x');
  // Several cases change state in mid-text: after "CONNECT 2400\r" the rest, "Welcome", belongs to
  // the screen and no longer to the dial. Handling the text in one piece must therefore notice
  // such a change at the character that causes it.
  const Case cases[] = {
      {"lines of text", "", "Hello\r\nWorld, \tand more\r\n", false, false, false},
      {"onto a line already begun", "abc", "defgh", false, false, false},
      {"a backspace inside", "abc", "de\bf", false, false, false},
      {"past the longest line", "", longLine, false, false, false},
      {"a dial answered", "", "ATDT5551234\r\nCONNECT 2400\r\nWelcome", true, false, false},
      {"a script watching", "\r", "login: guest\rpass", false, true, false},
      {"scrolled back", "ab", "cdef", false, false, true},
      {"a connection ended", "x", "\rNO CARRIER\rafter", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Side single;
    Side whole;
    for (Side* side : {&single, &whole}) {
      side->session.Dialling = c.dialling;
      side->session.OffHook = true;
      side->session.Connected = !c.dialling;
      side->session.ScriptDone = !c.script;
      side->pipeline.SetScriptStepRunner(&side->runner);
      for (char ch : c.first) side->pipeline.HandleChar(static_cast<uint8_t>(ch), true);
      // Set after the first part, so that part is still drawn and only the compared text meets a
      // scrolled-back view.
      side->view.scrolled_back = c.scrolledBack;
    }
    const size_t drawsBefore = whole.view.draws.size();
    for (char ch : c.text) single.pipeline.HandleChar(static_cast<uint8_t>(ch), true);
    whole.pipeline.HandleReceivedText(c.text);

    ASSERT_EQ(whole.lines.Count(), single.lines.Count());
    for (int16_t i = 0; i < single.lines.Count(); ++i) {
      EXPECT_EQ(whole.lines.Line(i), single.lines.Line(i));
    }
    EXPECT_EQ(whole.lines.LastLineWidth(), single.lines.LastLineWidth());
    EXPECT_EQ(whole.session.ResponseLine, single.session.ResponseLine);
    EXPECT_EQ(whole.session.LastChar, single.session.LastChar);
    EXPECT_EQ(whole.session.Dialling, single.session.Dialling);
    EXPECT_EQ(whole.session.Connected, single.session.Connected);
    EXPECT_EQ(whole.session.ResultText, single.session.ResultText);
    EXPECT_EQ(whole.notices.Sent(), single.notices.Sent());
    // The script must see every step, not just the end: "login: guest\rpass" gives 11 offers from
    // "lo" to the full line, one at the carriage return and 3 for "pass", 15 in all.
    EXPECT_EQ(whole.runner.lines, single.runner.lines);
    EXPECT_EQ(whole.view.beeps, single.view.beeps);
    EXPECT_TRUE(whole.port.Bytes().empty());
    // The number of draws may differ, because text in one piece can be drawn in fewer steps. What
    // must agree is whether anything was drawn and how the last draw looks.
    ASSERT_EQ(whole.view.draws.empty(), single.view.draws.empty());
    if (!single.view.draws.empty()) {
      EXPECT_EQ(whole.view.draws.back(), single.view.draws.back());
      EXPECT_EQ(whole.view.updates.back(), single.view.updates.back());
    }
    if (c.scrolledBack) EXPECT_EQ(whole.view.draws.size(), drawsBefore);
  }
}

}  // namespace
}  // namespace korvane
