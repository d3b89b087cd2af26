/*
 * Runs the capture commands against recorded menu items, notices and questions, while the log
 * files are real ones in a temporary folder. The first test calls the handling of a failed write
 * directly. The others go through a fixture that builds new CaptureCommands for each call, so
 * whatever lasts from one call to the next lies in the fixture's session, capture and menu state.
 * The menu item for capture is enabled once a file name has been chosen, and switching then opens
 * or closes that file.
 */
#include "shell/commands/capture_commands.h"

#include <gtest/gtest.h>

#include <variant>

#include "platform/charset.h"
#include "support/recording_menu_items.h"
#include "support/recording_notices.h"
#include "support/scripted_questions.h"
#include "support/temp_directory.h"

namespace korvane {
namespace {

using testing::TempDirectory;

TEST(CaptureFailureTest, AFailedWriteStopsTheCaptureKeepsTheFileAndTellsTheUser) {
  TempDirectory dir;
  CaptureState capture;
  // Only the bare name is set here, while the file is opened by its full path below; the message
  // expected at the end shows that the user is told LogFileName.
  capture.LogFileName = "sitzung.log";
  capture.Logging = true;
  ASSERT_TRUE(capture.LogFile.Open(dir.File("sitzung.log")));
  ASSERT_TRUE(capture.LogFile.Write("kept\r\n"));
  testing::RecordingMenuItems menu;
  MenuState menuState{menu};
  testing::RecordingNotices notices;
  testing::ScriptedQuestions questions;

  StopCaptureAfterWriteFailure(capture, menuState, notices, questions);
  EXPECT_FALSE(capture.Logging);
  EXPECT_FALSE(capture.LogFile.IsOpen());
  EXPECT_EQ(TempDirectory::ReadAll(dir.File("sitzung.log")), "kept\r\n");
  EXPECT_EQ(menu.Checked(Command::Capture), false);
  EXPECT_EQ(menu.Enabled(Command::Capture), true);  // switched on again, it starts afresh
  ASSERT_EQ(notices.Entries().size(), 1u);
  EXPECT_TRUE(notices.Entries()[0].posted);
  EXPECT_EQ(notices.Entries()[0].notice, Notice{ShowHint{}});
  using Message = testing::ScriptedQuestions::Message;
  EXPECT_EQ(questions.Messages(),
            (std::vector<Message>{{"Die Protokoll-Datei kann nicht weiter geschrieben werden: "
                                   "sitzung.log\rDas Protokollieren wurde beendet; was bis dahin "
                                   "geschrieben war, bleibt erhalten.",
                                   "Fehler", 16, true}}));
}

class CaptureCommandsTest : public ::testing::Test {
 protected:
  // The temporary object works on the fixture's members, so a second Commands() call carries on
  // from the state the first one left.
  CaptureCommands Commands() {
    return CaptureCommands({session, capture, menuState, notices, questions});
  }
  // The ANSI name of a file in the test folder, as the file dialog gives it.
  std::string Name(const std::string& file) { return Utf8ToAnsi(dir.File(file)); }

  // Declared first and so destroyed last: the folder outlives the capture whose log file lies in
  // it.
  TempDirectory dir;
  SessionState session;
  CaptureState capture;
  testing::RecordingMenuItems menu;
  MenuState menuState{menu};
  testing::RecordingNotices notices;
  testing::ScriptedQuestions questions;
};

TEST_F(CaptureCommandsTest, ChoosingAFileEnablesCaptureACancelledDialogChangesNothing) {
  Commands().ChooseFile();  // cancelled, no name yet
  EXPECT_EQ(questions.FileMasks(), std::vector<std::string>{"*.LOG"});
  // Enabled() gives no value for an item that was never set, so comparing with false shows that
  // even a cancelled dialog sets the item, here to disabled.
  EXPECT_EQ(menu.Enabled(Command::Capture), false);

  // A path of 79 characters and more is kept whole.
  const std::string longName = Name(std::string(90, 'x') + ".log");
  questions.QueueFile(longName);
  Commands().ChooseFile();
  EXPECT_EQ(capture.LogFileName, longName);
  EXPECT_EQ(menu.Enabled(Command::Capture), true);

  Commands().ChooseFile();  // cancelled: the name stays
  EXPECT_EQ(capture.LogFileName, longName);
  EXPECT_EQ(menu.Enabled(Command::Capture), true);
}

TEST_F(CaptureCommandsTest, SwitchingOnEmptiesTheFileAndOffWithoutLinesLeavesNone) {
  ASSERT_TRUE(TempDirectory::WriteAll(dir.File("a.log"), "old lines"));
  capture.LogFileName = Name("a.log");
  Commands().Switch();
  EXPECT_TRUE(capture.Logging);
  EXPECT_TRUE(capture.LogFile.IsOpen());
  EXPECT_EQ(menu.Checked(Command::Capture), true);
  // Read while the log is still open: the old text goes when capture is switched on, not when the
  // first line arrives.
  EXPECT_EQ(TempDirectory::ReadAll(dir.File("a.log")), "");
  Commands().Switch();
  EXPECT_FALSE(capture.Logging);
  EXPECT_EQ(menu.Checked(Command::Capture), false);
  EXPECT_FALSE(dir.Exists("a.log"));
  // Two switches, one on and one off, leave two hints.
  ASSERT_EQ(notices.Entries().size(), 2u);
  for (const auto& e : notices.Entries()) {
    EXPECT_TRUE(e.posted && std::holds_alternative<ShowHint>(e.notice));
  }
  EXPECT_TRUE(questions.Messages().empty());
}

TEST_F(CaptureCommandsTest, AFileThatCannotBeCreatedIsToldAndCaptureStaysOff) {
  // The folder "missing" is never created, so opening the log must fail.
  capture.LogFileName = Name("missing/a.log");
  Commands().Switch();
  EXPECT_FALSE(capture.Logging);
  EXPECT_EQ(menu.Checked(Command::Capture), false);
  using Message = testing::ScriptedQuestions::Message;
  EXPECT_EQ(questions.Messages(),
            (std::vector<Message>{
                {"Protokoll-Datei kann nicht angelegt werden: " + dir.File("missing/a.log"),
                 "Fehler", 16, true}}));
}

TEST_F(CaptureCommandsTest, LocalEchoSwitchesWithItsCheckMark) {
  session.LocalEcho = true;
  Commands().SwitchLocalEcho();
  EXPECT_FALSE(session.LocalEcho);
  EXPECT_EQ(menu.Checked(Command::LocalEcho), false);
  Commands().SwitchLocalEcho();
  EXPECT_TRUE(session.LocalEcho);
  EXPECT_EQ(menu.Checked(Command::LocalEcho), true);
}

}  // namespace
}  // namespace korvane
