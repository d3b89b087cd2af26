/*
 * Drives RunTransfer with a scripted file dialog, scripted answers and a fake transfer library,
 * then checks what reached the library, the strip, the menu and the session. A test queues its
 * file and fills the fixture's progress values and hooks before the call, because the whole
 * transfer runs inside RunTransfer and has ended when it returns. During that call the fake
 * library plays the values back through the callback and the stop query, so hooks can act in the
 * middle of a transfer. One test takes its answer about binary mode from a real telnet connection
 * and is skipped where busybox is not installed. The last test exercises the progress route alone,
 * without the commands.
 */
#include "shell/commands/transfer_commands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "platform/charset.h"
#include "platform/comm.h"
#include "shell/commands/transfer_progress_route.h"
#include "support/comm_configuration_scope.h"
#include "support/recording_menu_items.h"
#include "support/recording_notices.h"
#include "support/scripted_questions.h"
#include "support/telnet_host.h"
#include "support/temp_directory.h"

namespace korvane {
namespace {

using testing::TempDirectory;
using Message = testing::ScriptedQuestions::Message;

// The items a sending job greys: the other sending jobs, the dials and the hang-up.
constexpr Command kLineItems[] = {Command::SendTextFile,  Command::XmodemSend,
                                  Command::XmodemReceive, Command::Dial,
                                  Command::Directory,     Command::HangUp};

// Commands 14 and 15 with a stand-in for the library: it records each call, reports the
// progress values it is given through the callback (as the library would, stopping when the
// callback says so), asks the stop query as often as it is told to between them (the turns of
// the events in a wait), and returns the result it is given.
class TransferCommandsTest : public ::testing::Test {
 protected:
  // What the library saw while it ran. The flag and the menu items have to be copied at that
  // moment, since both are back to their idle state once RunTransfer returns.
  struct Call {
    std::string path;
    uint8_t port;
    bool send;
    bool activeDuring;
    std::vector<std::optional<bool>> lineItemsDuring;
  };

  // The hook runs while a notice is being sent, so activeAtResult holds the session's flag at the
  // moment the result appeared, not after the cleanup. A later result overwrites it, while the
  // texts add up in results.
  TransferCommandsTest() {
    notices.OnSend([this](const Notice& notice) {
      const auto* result = std::get_if<ShowResult>(&notice);
      if (result == nullptr) return;
      activeAtResult = session.TransferActive;
      results.push_back(AnsiToUtf8(result->text));
    });
  }

  // For each progress value the wait comes first and the report second, so a stop during the wait
  // means that its value is not reported. With turnsPerWait at 0 the stop query is not asked, and
  // a stop can come only from the callback's return value.
  int16_t Library(const std::string& path, uint8_t port, bool send, TransferCallback callback,
                  TransferStopQuery stopQuery) {
    std::vector<std::optional<bool>> items;
    for (Command c : kLineItems) items.push_back(menu.Enabled(c));
    calls.push_back({path, port, send, session.TransferActive, items});
    for (int16_t value : progress) {
      for (int turn = 0; turn < turnsPerWait; ++turn) {
        // The hook runs before the counter rises and before the query: in the third turn it still
        // sees turnsTaken == 2, and a stop it requests is noticed in the same turn.
        if (onTurn) onTurn();
        ++turnsTaken;
        if (stopQuery()) return PAKETO_STOPPED;
      }
      // Called ahead of the callback, so a hook sees the state before this value has been shown.
      if (onProgress) onProgress(value);
      if (!callback(value)) return PAKETO_STOPPED;
    }
    return result;
  }

  // The results the strip was shown, as UTF-8 texts.
  const std::vector<std::string>& Results() const { return results; }
  // The notice carries the progress unsigned, so the negative handshake values come out as large
  // numbers: -1 as 0xFFFF and -2 as 0xFFFE.
  std::vector<uint16_t> ProgressShown() const {
    std::vector<uint16_t> values;
    for (const auto& e : notices.Entries()) {
      if (const auto* info = std::get_if<XferInfo>(&e.notice)) values.push_back(info->progress);
    }
    return values;
  }

  TempDirectory dir;
  SessionState session;
  MainWindowState state;
  testing::RecordingMenuItems menu;
  MenuState menuState{menu};
  testing::RecordingNotices notices;
  testing::ScriptedQuestions questions;
  int focused = 0;
  std::vector<Call> calls;
  std::vector<int16_t> progress;
  std::function<void(int16_t)> onProgress;
  int turnsPerWait = 0;
  std::function<void()> onTurn;
  int turnsTaken = 0;
  int16_t result = PAKETO_SUCCESS;
  // Stays empty until a result is shown, so comparing it with true also proves that there was one.
  std::optional<bool> activeAtResult;
  std::vector<std::string> results;
  // The lambdas reach the fixture through this and read carriesBinary and the hooks at the time of
  // the call, so a test can replace them after construction. As carriesBinary is declared below
  // and initialised later, it must not be called while commands is being constructed.
  TransferCommands commands{
      TransferCommandLinks{session, state, menuState, notices, questions, [this] { ++focused; },
                           [this](const std::string& path, uint8_t port, bool send,
                                  TransferCallback callback, TransferStopQuery stopQuery) {
                             return Library(path, port, send, callback, stopQuery);
                           },
                           [this](int16_t port) { return carriesBinary(port); }}};
  // What the line says of binary mode; a serial line carries every byte.
  std::function<bool(int16_t)> carriesBinary = [](int16_t) { return true; };
};

TEST_F(TransferCommandsTest, ASendRunsOneTransferOnThePortAndShowsItsProgressAndResult) {
  // The two bytes differ so that the check on the port can tell them apart: the low byte is 2, the
  // high byte 1.
  session.CommId = 0x0102;
  state.CancelRequested = true;  // left over from an earlier Escape: cleared at the start
  progress = {PAKETO_PROGRESS_SYNCHRONISING, PAKETO_PROGRESS_CRC, 1, 2};
  questions.QueueFile(dir.File("out.bin"));
  commands.RunTransfer(true);

  EXPECT_EQ(questions.FileMasks(), std::vector<std::string>{"*.*"});
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].path, dir.File("out.bin"));
  EXPECT_EQ(calls[0].port, 2);  // the low byte of the port id
  EXPECT_TRUE(calls[0].send);
  EXPECT_TRUE(calls[0].activeDuring);
  EXPECT_EQ(calls[0].lineItemsDuring, std::vector<std::optional<bool>>(6, false));
  EXPECT_EQ(ProgressShown(), (std::vector<uint16_t>{0xFFFF, 0xFFFE, 1, 2}));
  EXPECT_EQ(Results(), std::vector<std::string>{"Erfolgreich übertragen"});
  // The result is shown while the transfer still counts as running; the flag falls only
  // afterwards.
  EXPECT_EQ(activeAtResult, true);
  EXPECT_EQ(focused, 1);
  EXPECT_FALSE(session.TransferActive);
  for (Command c : kLineItems) EXPECT_EQ(menu.Enabled(c), true);
}

TEST_F(TransferCommandsTest, ALineWithoutBinaryModeSaysSoUntilTheFirstBlock) {
  carriesBinary = [](int16_t) { return false; };
  progress = {PAKETO_PROGRESS_SYNCHRONISING, PAKETO_PROGRESS_CRC, 1, 2};
  size_t resultsAtCall = 0;
  // Keeps the highest number of results seen at a progress step. The final result comes after the
  // last step, so only the message about binary mode can be counted here.
  onProgress = [&](int16_t) { resultsAtCall = std::max(resultsAtCall, results.size()); };
  questions.QueueFile(dir.File("in.bin"));
  commands.RunTransfer(false);
  EXPECT_EQ(resultsAtCall, 1u) << "said before the transfer's first step";
  EXPECT_EQ(Results(),
            (std::vector<std::string>{"Übertragung ohne Binärmodus", "Erfolgreich übertragen"}));
  EXPECT_EQ(ProgressShown(), (std::vector<uint16_t>{1, 2})) << "the handshake leaves it standing";

  // Once each transfer: the next one says it again.
  results.clear();
  // The recorded notices and the fixture's results are separate lists, and ProgressShown reads the
  // notices, so both are emptied before the second transfer.
  notices.Clear();
  progress = {PAKETO_PROGRESS_SYNCHRONISING, 1};
  questions.QueueFile(dir.File("out.bin"));
  commands.RunTransfer(true);
  EXPECT_EQ(Results().front(), "Übertragung ohne Binärmodus");
  EXPECT_EQ(ProgressShown(), (std::vector<uint16_t>{1}));
}

TEST_F(TransferCommandsTest, BusyboxTelnetdGivesALineWithoutBinaryMode) {
  if (!testing::TelnetHost::Installed(testing::TelnetHost::Server::Busybox))
    GTEST_SKIP() << "no busybox";
  testing::TelnetHost::Options options;
  options.server = testing::TelnetHost::Server::Busybox;
  testing::TelnetHost host(options);
  ASSERT_TRUE(host.Ok());
  testing::CommConfigurationScope ports;
  ports.SetPort(1, "modem");
  const int16_t port = OpenComm("COM1", 2000, 2000);
  ASSERT_GE(port, 0);
  EXPECT_TRUE(LineCarriesBinary(port)) << "no connection yet";
  // E0 turns the modem's echo off in the same command line that dials, so the command itself does
  // not come back in the answer.
  const std::string dial = "ATE0DT" + host.Address() + "\r";
  WriteComm(port, dial.data(), static_cast<int16_t>(dial.size()));
  std::string answer;
  // Ends at the shell's prompt or after 500 rounds. The search covers everything collected so far,
  // so a prompt split between two reads is still found.
  for (int i = 0; i < 500 && answer.find("$ ") == std::string::npos; ++i) {
    char buffer[64];
    const int16_t n = ReadComm(port, buffer, sizeof buffer);
    if (n > 0) answer.append(buffer, static_cast<size_t>(n));
    WaitCommInput(port, 20000);
  }
  ASSERT_NE(answer.find("CONNECT"), std::string::npos) << answer;
  ASSERT_NE(answer.find("$ "), std::string::npos) << answer << host.ServerLog();

  // Only the question about the line goes to the real function; the transfer itself still runs in
  // the fake library, so no file data crosses the connection.
  carriesBinary = LineCarriesBinary;
  session.CommId = port;
  progress = {PAKETO_PROGRESS_SYNCHRONISING};
  questions.QueueFile(dir.File("in.bin"));
  commands.RunTransfer(false);
  EXPECT_EQ(Results().front(), "Übertragung ohne Binärmodus");
  CloseComm(port);
}

TEST_F(TransferCommandsTest, TheResultsWithATextShowIt) {
  const struct {
    int16_t result;
    const char* text;  // null: nothing is shown
  } cases[] = {
      {PAKETO_SUCCESS, "Erfolgreich übertragen"},
      {PAKETO_TIMED_OUT, "Zeitüberschreitung"},
      {PAKETO_STOPPED, "Unterbrochen durch Benutzer"},
      {PAKETO_FILE_NOT_OPEN, "Fehler beim Zugriff auf Datei"},
      {PAKETO_ABORT_NOT_SENT, nullptr},
      {PAKETO_BLOCK_NOT_WRITTEN, nullptr},
      {PAKETO_NOT_ACKNOWLEDGED, nullptr},
      {3, nullptr},
      {5, nullptr},
  };
  for (const auto& c : cases) {
    // All cases share one fixture, so the texts and the focus count start afresh for each.
    results.clear();
    focused = 0;
    result = c.result;
    questions.QueueFile(dir.File("x.bin"));
    commands.RunTransfer(true);
    EXPECT_EQ(Results(), c.text ? std::vector<std::string>{c.text} : std::vector<std::string>{})
        << c.result;
    // The focus returns once for each outcome, including those that show no text.
    EXPECT_EQ(focused, 1) << c.result;
  }
}

TEST_F(TransferCommandsTest, EscapeStopsTheTransferAtItsNextProgressPoint) {
  progress = {PAKETO_PROGRESS_SYNCHRONISING, PAKETO_PROGRESS_SYNCHRONISING, PAKETO_PROGRESS_CRC};
  onProgress = [this](int16_t) {
    // Acts at the second value, when one has been shown. The callback still shows that second
    // value and then returns false, so two are shown and the third is not reached.
    if (ProgressShown().size() == 1) StopSendingJobs(state);
  };
  questions.QueueFile(dir.File("in.bin"));
  commands.RunTransfer(false);
  EXPECT_EQ(ProgressShown().size(), 2u);
  EXPECT_EQ(Results(), std::vector<std::string>{"Unterbrochen durch Benutzer"});
}

TEST_F(TransferCommandsTest, EscapeInTheMiddleOfAWaitStopsItAtTheNextTurnOfTheEvents) {
  // A wait of a hundred turns; Escape is handled in the third of the first wait.
  progress = {PAKETO_PROGRESS_SYNCHRONISING, PAKETO_PROGRESS_CRC};
  turnsPerWait = 100;
  onTurn = [this] {
    if (turnsTaken == 2) StopSendingJobs(state);
  };
  questions.QueueFile(dir.File("out.bin"));
  commands.RunTransfer(true);
  EXPECT_EQ(turnsTaken, 3);
  // The stop fell in the wait before the first value, so nothing was reported.
  EXPECT_TRUE(ProgressShown().empty());
  EXPECT_EQ(Results(), std::vector<std::string>{"Unterbrochen durch Benutzer"});

  // Without Escape the query lets the transfer go on; outside a transfer it says stop.
  turnsTaken = 0;
  onTurn = nullptr;
  questions.QueueFile(dir.File("out.bin"));
  commands.RunTransfer(true);
  // Two progress values with a hundred turns each. The earlier Escape must not carry over, or the
  // count would end at 1.
  EXPECT_EQ(turnsTaken, 200);
  EXPECT_TRUE(TransferProgressRoute::StopRequested());
}

TEST_F(TransferCommandsTest, ReceivingOverAnExistingFileAsksFirst) {
  dir.WriteFile("old.bin", {1, 2, 3});
  const std::string chosen = dir.File("old.bin");
  const Message question{OverwriteQuestionText(chosen), "Achtung", MB_YESNO | MB_ICONQUESTION};
  EXPECT_NE(question.text.find(chosen), std::string::npos);

  questions.QueueFile(chosen);
  questions.QueueAnswer(IDNO);
  commands.RunTransfer(false);
  EXPECT_EQ(questions.Messages(), std::vector<Message>{question});
  EXPECT_TRUE(calls.empty());
  // A refused overwrite ends before the transfer starts, so the focus is not moved either.
  EXPECT_EQ(focused, 0);
  EXPECT_FALSE(session.TransferActive);

  // Drops the recorded question too; otherwise the next comparison would find two messages instead
  // of one.
  questions.Clear();
  questions.QueueFile(chosen);
  questions.QueueAnswer(IDYES);
  commands.RunTransfer(false);
  EXPECT_EQ(questions.Messages(), std::vector<Message>{question});
  EXPECT_EQ(calls.size(), 1u);

  // Sending it, or receiving into a new file, asks nothing.
  questions.Clear();
  questions.QueueFile(chosen);
  commands.RunTransfer(true);
  questions.QueueFile(dir.File("new.bin"));
  commands.RunTransfer(false);
  EXPECT_TRUE(questions.Messages().empty());
  // The calls are not cleared in between: one from the confirmed overwrite and two from here.
  EXPECT_EQ(calls.size(), 3u);
}

TEST_F(TransferCommandsTest, ACancelledDialogChangesNothing) {
  // No file is queued, which the scripted dialog treats as cancelled.
  commands.RunTransfer(true);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(notices.Entries().empty());
  EXPECT_EQ(focused, 0);
  EXPECT_FALSE(session.TransferActive);
  EXPECT_EQ(menu.Enabled(Command::XmodemSend), true);
}

TEST_F(TransferCommandsTest, ARunningJobKeepsASecondTransferAway) {
  // A transfer chosen again from inside a running one (the library handles events meanwhile).
  progress = {PAKETO_PROGRESS_SYNCHRONISING};
  onProgress = [this](int16_t) { commands.RunTransfer(false); };
  questions.QueueFile(dir.File("a.bin"));
  // Queued so that the nested transfer would have a file to take; its refusal then cannot be
  // mistaken for a cancelled dialog.
  questions.QueueFile(dir.File("b.bin"));
  commands.RunTransfer(true);
  EXPECT_EQ(calls.size(), 1u);
  // One mask means that the second transfer was turned away before its file dialog opened.
  EXPECT_EQ(questions.FileMasks().size(), 1u);

  // And an upload running keeps every transfer away.
  state.UploadRunning = true;
  commands.RunTransfer(true);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(TransferCommandsTest, ADialAwaitingItsAnswerKeepsTransfersAway) {
  // A waiting transfer would take the modem's "CONNECT" for the other side's words.
  session.Dialling = true;
  commands.RunTransfer(true);
  commands.RunTransfer(false);
  EXPECT_TRUE(questions.FileMasks().empty());
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(session.TransferActive);

  session.Dialling = false;
  questions.QueueFile(dir.File("in.bin"));
  commands.RunTransfer(false);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(TransferCommandsTest, TheChosenNameReachesTheLibraryInTheFileSystemsEncoding) {
  // The dialog hands over the name in the ANSI code page, where "Ä" is one byte, while the path
  // expected at the library has it as two bytes of UTF-8. A name passed on unconverted would fail
  // the comparison.
  questions.QueueFile(Utf8ToAnsi(dir.File("Ärger.bin")));
  commands.RunTransfer(false);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].path, dir.File("Ärger.bin"));
}

TEST(TransferProgressRouteTest, TheCallbackReachesOnlyTheRouteThatLives) {
  // With no route alive the report answers false, which tells the library to stop.
  EXPECT_FALSE(TransferProgressRoute::Report(1));
  std::vector<int16_t> outer, inner;
  {
    TransferProgressRoute a([&](int16_t v) {
      outer.push_back(v);
      return true;
    });
    EXPECT_TRUE(TransferProgressRoute::Report(1));
    {
      // The inner route takes over while it lives. Its false is what Report returns, and the outer
      // one does not see the value 2.
      TransferProgressRoute b([&](int16_t v) {
        inner.push_back(v);
        return false;
      });
      EXPECT_FALSE(TransferProgressRoute::Report(2));
    }
    // The end of the inner route puts the outer one back in place, so routes have to end in the
    // reverse order of their creation, as nested scopes ensure.
    EXPECT_TRUE(TransferProgressRoute::Report(3));
  }
  EXPECT_FALSE(TransferProgressRoute::Report(4));
  EXPECT_EQ(outer, (std::vector<int16_t>{1, 3}));
  EXPECT_EQ(inner, (std::vector<int16_t>{2}));
}

}  // namespace
}  // namespace korvane
