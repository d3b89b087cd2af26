/*
 * Runs the batch transfer commands without a line or a real protocol. A command takes its files
 * from scripted questions, builds a BatchRequest and hands it to the fixture's Library, which
 * calls back for progress and stop; what the user would see arrives as notices. The fixture notes
 * the session's state during the transfer and again at the result, so the tests can check when the
 * line is taken and given back. Escape is played by setting CancelRequested.
 */
#include "shell/commands/batch_transfer_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "platform/charset.h"
#include "support/manual_clock.h"
#include "support/recording_menu_items.h"
#include "support/recording_notices.h"
#include "support/scripted_questions.h"

namespace korvane {
namespace {

// The five commands with a stand-in for the library: it records each request, plays the
// reports it is given through the progress callback (stopping when told), asks the stop
// callback as often as it is told to first, and returns the result it is given.
class BatchTransferCommandsTest : public ::testing::Test {
 protected:
  BatchTransferCommandsTest() {
    // Notices carry ANSI text; it is converted here so that the expectations can be written as
    // UTF-8 literals.
    notices.OnSend([this](const Notice& notice) {
      if (const auto* r = std::get_if<ShowResult>(&notice)) {
        results.push_back(AnsiToUtf8(r->text));
        activeAtResult = session.TransferActive;
      }
      if (const auto* t = std::get_if<XferText>(&notice)) texts.push_back(AnsiToUtf8(t->text));
    });
  }

  int16_t Library(const BatchRequest& request, const PaketoCallbacks& callbacks) {
    requests.push_back(request);
    // This and the menu item's state must be read inside the call, since both have changed back by
    // the time Run returns.
    activeDuring = session.TransferActive;
    jobItemDuring = menu.Enabled(Command::YmodemSend);
    for (int turn = 0; turn < stopTurns; ++turn) {
      if (onTurn) onTurn();
      // Asked after onTurn, so an Escape set during a turn already counts in that same turn.
      if (callbacks.stop(callbacks.context)) return PAKETO_STOPPED;
    }
    for (const auto& [report, ms] : reports) {
      // The time is set before the report is passed on, because the rate and the remaining time
      // shown are worked out from it.
      clock.Set(ms);
      const PaketoProgress p{request.protocol,  report.stage,     report.fileName,
                             report.fileNumber, report.bytesDone, report.bytesTotal};
      if (!callbacks.progress(callbacks.context, &p)) return PAKETO_STOPPED;
    }
    return result;
  }

  SessionState session;
  MainWindowState state;
  testing::RecordingMenuItems menu;
  MenuState menuState{menu};
  testing::RecordingNotices notices;
  testing::ScriptedQuestions questions;
  testing::ManualClock clock;
  int focused = 0;
  std::vector<BatchRequest> requests;
  std::vector<std::pair<PaketoProgress, uint32_t>> reports;
  int stopTurns = 0;
  std::function<void()> onTurn;
  int16_t result = PAKETO_SUCCESS;
  bool activeDuring = false;
  std::optional<bool> jobItemDuring;
  std::optional<bool> activeAtResult;
  std::vector<std::string> results;
  std::vector<std::string> texts;
  // Declared last because its links use the members above, which are then constructed before it
  // and destroyed after it.
  BatchTransferCommands commands{BatchTransferLinks{
      session,
      state,
      menuState,
      notices,
      questions,
      clock,
      [this] { ++focused; },
      TransferSettings{"/home/user/Downloads/", PAKETO_EXISTING_KEEP_BOTH},
      [this](const BatchRequest& r, const PaketoCallbacks& c) { return Library(r, c); },
      {}}};
};

TEST_F(BatchTransferCommandsTest, SendingItemsTakeTheirFilesAndShowProgressAndResult) {
  // The low byte of 0x0103 is 3, and that is the port expected in the request.
  session.CommId = 0x0103;
  state.CancelRequested = true;  // an Escape from before: cleared at the start
  // The first name is split after \xdf because the "e" that follows is a hex digit and would
  // otherwise be read as part of the escape.
  questions.QueueFiles(
      {"/tmp/Gr\xfc\xdf"
       "e.txt",
       "/tmp/b.bin"});  // ANSI, as the dialog gives
  // Between the last two reports 10240 bytes pass in 1000 ms, which is 10,0 kB/s at 1024 bytes to
  // the kB. The 9760 bytes left need about 0.95 s, shown as 0:01. The first report has no file
  // name and a total of -1, so its text gives no byte counts.
  reports = {{{PAKETO_YMODEM, PAKETO_STAGE_SYNCHRONISING, "", 0, 0, -1}, 0},
             {{PAKETO_YMODEM, PAKETO_STAGE_FILE_START, "Grüße.txt", 1, 0, 20000}, 100},
             {{PAKETO_YMODEM, PAKETO_STAGE_DATA, "Grüße.txt", 1, 10240, 20000}, 1100}};
  commands.Run(Command::YmodemSend);

  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].protocol, PAKETO_YMODEM);
  EXPECT_TRUE(requests[0].send);
  EXPECT_EQ(requests[0].files, (std::vector<std::string>{"/tmp/Grüße.txt", "/tmp/b.bin"}));
  EXPECT_EQ(requests[0].port, 3);
  EXPECT_EQ(questions.MultipleChoices(), 1);
  EXPECT_TRUE(activeDuring);
  EXPECT_EQ(jobItemDuring, false);
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "YModem: Synchronisieren...", "YModem Grüße.txt: 0 von 20000 Bytes",
                       "YModem Grüße.txt: 10240 von 20000 Bytes, 10,0 kB/s, noch 0:01"}));
  EXPECT_EQ(results, std::vector<std::string>{"Erfolgreich übertragen"});
  // The result is sent while the transfer still counts as active; the flag is cleared and the item
  // enabled only afterwards.
  EXPECT_EQ(activeAtResult, true);
  EXPECT_EQ(focused, 1);
  EXPECT_FALSE(session.TransferActive);
  EXPECT_EQ(menu.Enabled(Command::YmodemSend), true);
}

TEST_F(BatchTransferCommandsTest, EachItemRunsItsProtocolAndDirection) {
  struct Case {
    Command command;
    int32_t protocol;
    bool send;
    int multipleChoices;  // file dialogs with a multiple choice
    int singleChoices;    // and with one file
  };
  // Xmodem1kSend asks for a single file, while the YModem and ZModem items for sending accept
  // several. Receiving opens no dialog: its folder and the handling of existing files come from
  // the transfer settings.
  for (const Case& c : {Case{Command::Xmodem1kSend, PAKETO_XMODEM_1K, true, 0, 1},
                        Case{Command::YmodemSend, PAKETO_YMODEM, true, 1, 0},
                        Case{Command::YmodemReceive, PAKETO_YMODEM, false, 0, 0},
                        Case{Command::ZmodemSend, PAKETO_ZMODEM, true, 1, 0},
                        Case{Command::ZmodemReceive, PAKETO_ZMODEM, false, 0, 0}}) {
    requests.clear();
    questions.Clear();
    // Only the difference from this reading is compared, so dialogs of earlier cases do not count.
    const int multipleBefore = questions.MultipleChoices();
    if (c.multipleChoices > 0) questions.QueueFiles({"/tmp/a"});
    if (c.singleChoices > 0) questions.QueueFile("/tmp/a");
    commands.Run(c.command);
    ASSERT_EQ(requests.size(), 1u) << CommandId(c.command);
    EXPECT_EQ(requests[0].protocol, c.protocol);
    EXPECT_EQ(requests[0].send, c.send);
    EXPECT_EQ(questions.MultipleChoices() - multipleBefore, c.multipleChoices);
    EXPECT_EQ(questions.FileMasks().size(), size_t(c.multipleChoices + c.singleChoices));
    if (!c.send) {
      EXPECT_EQ(requests[0].folder, "/home/user/Downloads/");
      EXPECT_EQ(requests[0].existing, PAKETO_EXISTING_KEEP_BOTH);
    }
  }
}

TEST_F(BatchTransferCommandsTest, ResultsAndCancelledDialogs) {
  // A cancelled dialog runs nothing and leaves the focus.
  commands.Run(Command::ZmodemSend);
  // Nothing was queued for the dialog, which therefore answers as if cancelled, and the library is
  // not reached.
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ(focused, 0);
  EXPECT_FALSE(session.TransferActive);
  struct Case {
    int16_t result;
    const char* text;
  };
  for (const Case& c : {Case{PAKETO_NOT_AVAILABLE, "Protokoll nicht verfügbar"},
                        Case{PAKETO_REMOTE_CANCELLED, "Abgebrochen durch Gegenstelle"},
                        Case{PAKETO_FOLDER_NOT_OPEN, "Download-Ordner nicht zugänglich"},
                        Case{PAKETO_TIMED_OUT, "Zeitüberschreitung"}}) {
    results.clear();
    result = c.result;
    commands.Run(Command::ZmodemReceive);
    EXPECT_EQ(results, std::vector<std::string>{c.text});
  }
}

TEST_F(BatchTransferCommandsTest, EscapeStopsInAWaitAndAtAReport) {
  // In a wait: the stop callback says stop at the turn after Escape.
  stopTurns = 5;
  // Up to five turns are allowed. The second sets the flag, the stop question right after it ends
  // the job, and the count stays at 2.
  int turns = 0;
  onTurn = [&] {
    if (++turns == 2) state.CancelRequested = true;
  };
  commands.Run(Command::YmodemReceive);
  EXPECT_EQ(turns, 2);
  EXPECT_EQ(results, std::vector<std::string>{"Unterbrochen durch Benutzer"});
  // At a report: the progress callback answers false.
  stopTurns = 0;
  results.clear();
  // One report is enough: its text goes out as XferText, the handler below sets the flag while the
  // progress callback is still running, and the callback then answers false.
  reports = {{{PAKETO_YMODEM, PAKETO_STAGE_FILE_START, "a", 1, 0, 10}, 0}};
  // This takes the place of the fixture's handler, so it has to collect the results itself.
  notices.OnSend([this](const Notice& notice) {
    if (std::holds_alternative<XferText>(notice)) state.CancelRequested = true;
    if (const auto* r = std::get_if<ShowResult>(&notice)) results.push_back(AnsiToUtf8(r->text));
  });
  commands.Run(Command::YmodemReceive);
  EXPECT_EQ(results, std::vector<std::string>{"Unterbrochen durch Benutzer"});
}

// Tried once with an upload running and once while dialling. The first flag is cleared in between,
// so dialling alone has to stop the second attempt.
TEST_F(BatchTransferCommandsTest, KeptAwayWhileTheLineIsInUse) {
  state.UploadRunning = true;
  commands.Run(Command::YmodemReceive);
  state.UploadRunning = false;
  session.Dialling = true;
  commands.Run(Command::YmodemReceive);
  EXPECT_TRUE(requests.empty());
}

}  // namespace
}  // namespace korvane
