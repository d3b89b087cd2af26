#include "shell/commands/capture_commands.h"

#include <gtest/gtest.h>

#include "support/recording_menu_items.h"
#include "support/recording_notices.h"
#include "support/scripted_questions.h"
#include "support/temp_directory.h"

namespace korvane {
namespace {

using testing::TempDirectory;

TEST(CaptureCommandsTest, AFailedWriteStopsTheCaptureKeepsTheFileAndTellsTheUser) {
  TempDirectory dir;
  CaptureState capture;
  capture.LogFileName = "sitzung.log";
  capture.Logging = true;
  ASSERT_TRUE(capture.LogFile.Open(dir.File("sitzung.log")));
  ASSERT_TRUE(capture.LogFile.Write("kept\r\n"));
  testing::RecordingMenuItems menu;
  testing::RecordingNotices notices;
  testing::ScriptedQuestions questions;

  StopCaptureAfterWriteFailure(capture, menu, notices, questions);
  EXPECT_FALSE(capture.Logging);
  EXPECT_FALSE(capture.LogFile.IsOpen());
  EXPECT_EQ(TempDirectory::ReadAll(dir.File("sitzung.log")), "kept\r\n");
  EXPECT_EQ(menu.Checked(Command::Capture), false);
  EXPECT_EQ(menu.Enabled(Command::Capture), true);  // switched on again, it starts afresh
  ASSERT_EQ(notices.Entries().size(), 1u);
  EXPECT_TRUE(notices.Entries()[0].posted);
  EXPECT_EQ(notices.Entries()[0].notice, Notice::ShowHint);
  using Message = testing::ScriptedQuestions::Message;
  EXPECT_EQ(questions.Messages(),
            (std::vector<Message>{{"Die Protokoll-Datei kann nicht weiter geschrieben werden: "
                                   "sitzung.log\rDas Protokollieren wurde beendet; was bis dahin "
                                   "geschrieben war, bleibt erhalten.",
                                   "Fehler", 16, true}}));
}

}  // namespace
}  // namespace korvane
