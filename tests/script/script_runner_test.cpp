// The script runner driven the way the program drives it: received characters go through the
// real character pipeline, idle polls offer the empty line, scripts are real .SCR files in a
// program directory of their own, and DELAY waits on a clock the test moves.

#include "script/script_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "script/script.h"
#include "script/script_file.h"
#include "session/capture.h"
#include "session/session_state.h"
#include "support/manual_clock.h"
#include "support/recording_menu_items.h"
#include "support/recording_notices.h"
#include "support/recording_terminal_view.h"
#include "support/scripted_comm_device.h"
#include "support/scripted_questions.h"
#include "support/temp_directory.h"
#include "terminal/line_buffer.h"
#include "terminal/received_char_pipeline.h"
#include "terminal/serial_link.h"

namespace korvane {
namespace {

using testing::ManualClock;
using testing::RecordingMenuItems;
using testing::RecordingNotices;
using testing::RecordingTerminalView;
using testing::ScriptedCommDevice;
using testing::ScriptedQuestions;
using testing::TempDirectory;

constexpr char kDialPrefix[] = "ATDT";
constexpr char kNumber[] = "0301234";
constexpr char kDialCommand[] = "ATDT0301234\r";

// The main window's monitor slot: one monitor at most, with the pointer moves it was given.
class FakeMonitor final : public ScriptMonitor {
 public:
  void OpenScriptMonitor(Script& script) override { shown = &script; }
  void PointScriptMonitorAt(int16_t topIndex) override {
    if (shown != nullptr) top_indexes.push_back(topIndex);
  }
  void CloseScriptMonitor() override { shown = nullptr; }

  Script* shown = nullptr;
  std::vector<int16_t> top_indexes;
};

struct Statement {
  StatementKind kind;
  uint16_t value = 0;
  std::optional<std::string> text = std::nullopt;
};

std::unique_ptr<ScriptStatement> MakeStatement(const Statement& s) {
  return std::make_unique<ScriptStatement>(s.kind, s.value, s.text);
}

// The main window with its terminal: the serial link on a fake modem, the character pipeline,
// the capture file and the runner, wired as the program wires them.
class ScriptRunnerTest : public ::testing::Test {
 protected:
  ScriptRunnerTest() {
    link_.Open();
    link_.SetPipeline(&pipeline_);
    link_.SetScriptStepRunner(&runner_);
    pipeline_.SetScriptStepRunner(&runner_);
    pipeline_.SetCaptureFile(&capture_.LogFile);
    pipeline_.SetScriptMonitorCloser(&monitor_);
  }
  ~ScriptRunnerTest() override { link_.Store(); }

  // Stores a script under `file` in the program directory.
  void WriteScript(const std::string& file, const std::vector<Statement>& statements) {
    Script script;
    for (const Statement& s : statements) {
      script.Append(MakeStatement(s));
    }
    ASSERT_TRUE(SaveScript(script, dir_.File(file)));
  }

  // What the phone directory's dial button does before DialNumber arrives.
  void Dial(const std::string& scriptName) {
    session_.SetNumberToDial(kNumber);
    session_.SetScriptToRun(scriptName);
    runner_.DialAndRun(kDialPrefix);
  }

  // The modem sends `text`; the timer polls until the link has taken all of it.
  void Receive(const std::string& text) {
    modem_->QueueRead(text);
    while (!modem_->reads.empty()) link_.Poll();
  }
  void Connect() { Receive("CONNECT 2400\r"); }
  // One timer tick with nothing received.
  void IdlePoll() { link_.Poll(); }

  // What the program wrote to the modem after the dial command.
  std::string SentAfterDial() const {
    const std::string dial = kDialCommand;
    EXPECT_EQ(modem_->written.substr(0, dial.size()), dial);
    const std::string& written = modem_->written;
    return written.size() < dial.size() ? std::string() : written.substr(dial.size());
  }
  // A new call on a fresh line: session and modem log as at program start.
  void StartAfresh() {
    modem_->written.clear();
    session_ = SessionState{};
  }

  TempDirectory dir_;
  SessionState session_;
  // The modem end of the line: what it sends and what the program wrote to it.
  std::shared_ptr<ScriptedCommDevice::Script> modem_ =
      std::make_shared<ScriptedCommDevice::Script>();
  RecordingTerminalView view_;
  RecordingNotices notices_;
  ScriptedQuestions questions_;
  RecordingMenuItems menu_;
  MenuState menu_state_{menu_};
  FakeMonitor monitor_;
  ManualClock poll_clock_;
  SerialLink link_{
      {session_, view_, questions_, menu_state_, poll_clock_, dir_.Path(),
       [this](const char*, uint16_t, uint16_t) { return ScriptedCommDevice::Attach(modem_); }}};
  LineBuffer lines_{LineBuffer::kTerminalLines, 8};
  ReceivedCharPipeline pipeline_{session_, lines_, view_, notices_, link_};
  CaptureState capture_;
  ManualClock clock_;
  ScriptRunner runner_{{session_, notices_, questions_, link_, menu_state_, monitor_, capture_,
                        clock_, dir_.Path()}};
};

TEST_F(ScriptRunnerTest, AnswersTwoPromptsOnceTheLineIsIdle) {
  // The file's name differs in case from the directory entry's script name.
  WriteScript("login.scr", {{StatementKind::WAITFOR, 0, "login:"},
                            {StatementKind::PUTSTR, 0, "gast"},
                            {StatementKind::WAITFOR, 0, "Passwort:"},
                            {StatementKind::PUTSTR, 0, "geheim~"}});
  Dial("LOGIN");
  EXPECT_EQ(modem_->written, kDialCommand);
  Connect();

  Receive("\nlogin");
  IdlePoll();
  EXPECT_EQ(SentAfterDial(), "") << "an incomplete prompt answered";
  Receive(":");
  EXPECT_EQ(SentAfterDial(), "") << "answered before the line was idle";
  IdlePoll();
  EXPECT_EQ(SentAfterDial(), "gast\r");

  Receive("gast\r\nPasswort:");
  EXPECT_EQ(SentAfterDial(), "gast\r");
  IdlePoll();
  EXPECT_EQ(SentAfterDial(), "gast\rgeheim");
  EXPECT_TRUE(session_.ScriptDone);
  EXPECT_TRUE(session_.StepDone);
}

TEST_F(ScriptRunnerTest, PutStrTrimsBlanksAndHonoursTheTilde) {
  struct Case {
    std::optional<std::string> text = std::nullopt;
    std::string sent;
  };
  const Case cases[] = {
      {"ab  ", "ab\r"},  // trailing blanks go, a carriage return ends the line
      {"ab ~", "ab "},   // the tilde goes and nothing ends the line
      {std::nullopt, "\r"},
      {"   ", "\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.value_or("(absent)"));
    StartAfresh();
    WriteScript("PUT.SCR", {{StatementKind::PUTSTR, 0, c.text}});
    Dial("PUT");
    Connect();
    Receive("x\r");  // the line "x" is offered: PUTSTR is fetched but waits for an empty line
    EXPECT_EQ(SentAfterDial(), "");
    IdlePoll();
    EXPECT_EQ(SentAfterDial(), c.sent);
  }
}

TEST_F(ScriptRunnerTest, WaitForWithoutTextNeverCompletes) {
  WriteScript("WAIT.SCR",
              {{StatementKind::WAITFOR, 0, std::nullopt}, {StatementKind::PUTSTR, 0, "nie"}});
  Dial("WAIT");
  Connect();
  for (int i = 0; i < 3; ++i) {
    IdlePoll();
    Receive("irgendwas\r");
  }
  EXPECT_EQ(SentAfterDial(), "");
  EXPECT_FALSE(session_.StepDone);
  EXPECT_EQ(session_.ScriptIndex, 1);
  EXPECT_EQ(session_.CurrentStatement, &session_.ActiveScript->At(0));
}

TEST_F(ScriptRunnerTest, OneStatementScriptClosesTheMonitorWhenFetched) {
  WriteScript("EINS.SCR", {{StatementKind::WAITFOR, 0, "ok>"}});
  Dial("EINS");
  ASSERT_NE(monitor_.shown, nullptr);
  EXPECT_EQ(monitor_.shown, session_.ActiveScript);
  Connect();
  EXPECT_NE(monitor_.shown, nullptr) << "the monitor stays until the statement is fetched";

  IdlePoll();
  EXPECT_EQ(monitor_.shown, nullptr);
  EXPECT_TRUE(session_.ScriptDone);
  EXPECT_FALSE(session_.StepDone) << "the fetched statement still runs";

  Receive("ok>");
  EXPECT_TRUE(session_.StepDone);
  EXPECT_NE(session_.ActiveScript, nullptr) << "a finished script stays until the next dial";
}

TEST_F(ScriptRunnerTest, LastFetchEmptiesScriptToRun) {
  WriteScript("ZWEI.SCR", {{StatementKind::PUTSTR, 0, "a"}, {StatementKind::PUTSTR, 0, "b"}});
  Dial("ZWEI");
  Connect();
  IdlePoll();
  EXPECT_EQ(session_.ScriptToRun, "ZWEI");
  EXPECT_EQ(monitor_.top_indexes, std::vector<int16_t>{0}) << "the hand at the running statement";
  IdlePoll();
  EXPECT_EQ(session_.ScriptToRun, "");
  EXPECT_EQ(SentAfterDial(), "a\rb\r");
}

TEST_F(ScriptRunnerTest, StopLogRightAfterStartLogDeletesTheEmptyCaptureFile) {
  const std::string capture = dir_.File("sitzung.log");
  WriteScript("LOG.SCR", {{StatementKind::STARTLOG, 0, "sitzung.log"}, {StatementKind::STOPLOG}});
  Dial("LOG");
  Connect();

  IdlePoll();
  EXPECT_TRUE(std::filesystem::exists(capture));
  EXPECT_TRUE(capture_.Logging);
  EXPECT_EQ(capture_.LogFileName, "sitzung.log");
  EXPECT_EQ(menu_.Enabled(Command::Capture), true);
  EXPECT_EQ(menu_.Checked(Command::Capture), true);

  IdlePoll();
  EXPECT_FALSE(std::filesystem::exists(capture));
  EXPECT_FALSE(capture_.Logging);
  EXPECT_EQ(menu_.Enabled(Command::Capture), false);
  EXPECT_EQ(menu_.Checked(Command::Capture), false);
  EXPECT_EQ(capture_.LogFileName, "sitzung.log") << "the name stays for the capture command";
  int posted_hints = 0;
  for (const auto& e : notices_.Entries()) {
    posted_hints += e.posted && std::holds_alternative<ShowHint>(e.notice);
  }
  EXPECT_EQ(posted_hints, 2);
}

TEST_F(ScriptRunnerTest, StartLogWritesOnlyInsideTheProgramDirectoryAndFollowsNoLink) {
  std::filesystem::create_directory(dir_.File("logs"));
  TempDirectory elsewhere;
  ASSERT_TRUE(TempDirectory::WriteAll(elsewhere.File(".profile"), "keep me"));
  std::filesystem::create_symlink(elsewhere.File(".profile"), dir_.File("link.log"));
  std::filesystem::create_directory_symlink(elsewhere.Path(), dir_.File("linked"));
  std::filesystem::create_directory_symlink(elsewhere.Path(), dir_.File("logs/out"));
  const std::string outside =
      "../" + std::filesystem::path(elsewhere.Path()).parent_path().filename().string() +
      "/.profile";
  struct Case {
    std::string name;
    std::optional<std::string> written;  // the file that receives the line, when one does
  } cases[] = {
      {"sitzung.log", dir_.File("sitzung.log")},
      {"logs/heute.log", dir_.File("logs/heute.log")},
      {elsewhere.File(".profile"), std::nullopt},  // absolute
      {"logs/../../x.log", std::nullopt},
      {outside, std::nullopt},
      {"link.log", std::nullopt},        // a link as the file's own name
      {"linked/x.log", std::nullopt},    // a linked folder
      {"logs/out/x.log", std::nullopt},  // a linked folder further down
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartAfresh();
    WriteScript("LOG.SCR",
                {{StatementKind::STARTLOG, 0, c.name}, {StatementKind::WAITFOR, 0, "never"}});
    Dial("LOG");
    Connect();
    IdlePoll();
    // A refused name is taken like one that cannot be created: capture says it is on.
    EXPECT_TRUE(capture_.Logging);
    EXPECT_EQ(capture_.LogFileName, c.name);
    EXPECT_EQ(capture_.LogFile.IsOpen(), c.written.has_value());
    Receive("remote text\r");
    capture_.LogFile.Close();
    if (c.written) {
      EXPECT_EQ(TempDirectory::ReadAll(*c.written), "remote text\r\n");
    }
  }
  EXPECT_EQ(TempDirectory::ReadAll(elsewhere.File(".profile")), "keep me");
  EXPECT_EQ(elsewhere.Names(), std::vector<std::string>{".profile"});
  EXPECT_TRUE(std::filesystem::is_symlink(dir_.File("link.log")));
}

TEST_F(ScriptRunnerTest, ScriptThatCannotBeRunShowsScriptErrorAndDialsNothing) {
  struct Case {
    const char* what;
    std::optional<std::string> bytes;  // nothing: no file at all
  };
  const Case cases[] = {
      {"missing file", std::nullopt},
      {"no statements", std::string("\xEA\x03\x00\x00\x0A\x00\x01\x00", 8)},
      {"port parameters", std::string("\xEC\x03", 2) + std::string(27, '\0')},
      {"short file", std::string("\xEA\x03\x01\x00", 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartAfresh();
    questions_.Clear();
    std::filesystem::remove(dir_.File("FEHLT.SCR"));
    if (c.bytes) {
      ASSERT_TRUE(TempDirectory::WriteAll(dir_.File("FEHLT.SCR"), *c.bytes));
    }

    Dial("FEHLT");
    using Message = testing::ScriptedQuestions::Message;
    EXPECT_EQ(questions_.Messages(),
              (std::vector<Message>{{"Script-Fehler", "Fehler", 16, false}}));
    EXPECT_EQ(modem_->written, "");
    EXPECT_TRUE(session_.Dialling);
    EXPECT_TRUE(session_.OffHook);
    EXPECT_EQ(session_.ActiveScript, nullptr);
    EXPECT_EQ(monitor_.shown, nullptr);
  }
}

TEST_F(ScriptRunnerTest, DelayEndsOnTheFirstTickPastItsValueWithoutHoldingTheCaller) {
  // Value is unsigned 16-bit: 40000 is a long pause, not a negative one.
  for (uint16_t value : {uint16_t{0}, uint16_t{2000}, uint16_t{40000}}) {
    SCOPED_TRACE(value);
    StartAfresh();
    WriteScript("PAUSE.SCR", {{StatementKind::DELAY, value}, {StatementKind::PUTSTR, 0, "weiter"}});
    Dial("PAUSE");
    Connect();
    const uint32_t readings = static_cast<uint32_t>(clock_.Readings());
    IdlePoll();  // fetches the DELAY, which notes the time and returns
    EXPECT_LE(static_cast<uint32_t>(clock_.Readings()) - readings, 2u) << "no wait in the call";
    EXPECT_FALSE(session_.StepDone);
    clock_.Advance(value);
    IdlePoll();
    IdlePoll();
    EXPECT_FALSE(session_.StepDone) << "exactly its value has passed: it waits on";
    EXPECT_EQ(SentAfterDial(), "");
    clock_.Advance(1);
    IdlePoll();  // the DELAY ends on this tick, and the tick's empty line fetches the PUTSTR
    EXPECT_EQ(SentAfterDial(), "weiter\r");
  }
}

// Text that arrives during a DELAY is shown at once, and reaches the statements after the
// DELAY in order once it has ended, as if it had waited in the port's queue meanwhile.
TEST_F(ScriptRunnerTest, WhatArrivesDuringADelayIsShownAndReachesTheStatementsAfterIt) {
  WriteScript("LOGIN.SCR", {{StatementKind::DELAY, 1000},
                            {StatementKind::WAITFOR, 0, "Name:"},
                            {StatementKind::PUTSTR, 0, "gast"},
                            {StatementKind::WAITFOR, 0, "Kennwort:"},
                            {StatementKind::PUTSTR, 0, "geheim"}});
  Dial("LOGIN");
  Connect();
  IdlePoll();
  Receive("Willkommen\r\nName:");
  EXPECT_EQ(lines_.Line(lines_.Count() - 1), "Name:") << "reception goes on meanwhile";
  clock_.Advance(500);
  IdlePoll();
  Receive(" \r\nKennwort:");
  EXPECT_EQ(SentAfterDial(), "");

  clock_.Advance(501);
  IdlePoll();  // the DELAY ends; the held lines complete the first WAITFOR
  EXPECT_EQ(session_.CurrentStatement, &session_.ActiveScript->At(2));
  EXPECT_EQ(SentAfterDial(), "") << "the tick had text: no empty line for the PUTSTR yet";
  IdlePoll();
  EXPECT_EQ(SentAfterDial(), "gast\r");
  // The second prompt came during the DELAY too, before the PUTSTR ran; as from the port's
  // queue, it was offered before the answer and is not seen again.
  Receive("Kennwort:");
  IdlePoll();
  EXPECT_EQ(SentAfterDial(), "gast\rgeheim\r");
}

// The hang-up during a DELAY ends the script at once: nothing after the DELAY runs. A
// connection that ends during it does not end the script; the DELAY still ends on its tick,
// and what came with the end of the connection reaches the statement after it.
TEST_F(ScriptRunnerTest, AHangUpOrTheEndOfTheConnectionDuringADelay) {
  WriteScript("PAUSE.SCR", {{StatementKind::DELAY, 5000},
                            {StatementKind::WAITFOR, 0, "NO CARRIER"},
                            {StatementKind::PUTSTR, 0, "weiter"}});
  Dial("PAUSE");
  Connect();
  IdlePoll();
  runner_.EndScript();  // the hang-up's part
  EXPECT_EQ(session_.ActiveScript, nullptr);
  clock_.Advance(6000);
  IdlePoll();
  Receive("NO CARRIER\r");
  IdlePoll();
  EXPECT_EQ(SentAfterDial(), "");
  EXPECT_TRUE(session_.ScriptDone);
  EXPECT_TRUE(session_.StepDone);

  StartAfresh();
  Dial("PAUSE");
  Connect();
  IdlePoll();
  Receive("NO CARRIER\r");
  ASSERT_FALSE(session_.Connected);
  clock_.Advance(5001);
  IdlePoll();
  EXPECT_EQ(session_.CurrentStatement, &session_.ActiveScript->At(2))
      << "the DELAY ended and the WAITFOR saw the line";
  IdlePoll();
  EXPECT_EQ(SentAfterDial(), "") << "without a connection no idle line comes for the PUTSTR";
}

}  // namespace
}  // namespace korvane
