#include "shell/commands/text_upload.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/capture_file.h"
#include "support/manual_clock.h"
#include "support/recording_menu_items.h"
#include "support/recording_notices.h"
#include "support/recording_port_writer.h"
#include "support/recording_terminal_view.h"
#include "support/scripted_questions.h"
#include "support/temp_directory.h"
#include "terminal/line_buffer.h"
#include "terminal/received_char_pipeline.h"

namespace korvane {
namespace {

using testing::TempDirectory;
using Message = testing::ScriptedQuestions::Message;

// The window system as the upload sees it: a posted character waits in the queue until the
// events are next handled, and is then typed into a real character pipeline, with the time it
// arrived. A hook runs each time the events are handled (the user pressing Escape, choosing a
// command again).
class QueuedTyping final : public TypingQueue {
 public:
  QueuedTyping(ReceivedCharPipeline& pipeline, testing::ManualClock& clock)
      : pipeline_(pipeline), clock_(clock) {}

  void HandlePendingEvents() override {
    ++rounds;
    Deliver();
    if (onEvents) onEvents(rounds);
  }
  bool Ready() override { return !ready || ready(); }
  void WaitForEvents() override {
    ++waits;
    HandlePendingEvents();
  }
  void PostTypedChar(uint8_t ch) override { queued_.push_back(ch); }
  // What the main event loop does once the command has returned.
  void Deliver() {
    for (uint8_t ch : queued_) {
      pipeline_.HandleChar(ch, false);
      typed.push_back({static_cast<char>(ch), clock_.Now()});
    }
    queued_.clear();
  }

  struct Typed {
    char ch;
    uint32_t at;
    bool operator==(const Typed&) const = default;
  };
  std::vector<Typed> typed;
  int rounds = 0;
  int waits = 0;
  std::function<void(int)> onEvents;
  std::function<bool()> ready;  // whether the terminal can send now; always, when unset

 private:
  ReceivedCharPipeline& pipeline_;
  testing::ManualClock& clock_;
  std::vector<uint8_t> queued_;
};

class TextUploadTest : public ::testing::Test {
 protected:
  TextUploadTest() {
    session.PortOpened = true;
    pipeline.SetCaptureFile(&capture);
  }

  // Uploads a file with `content`, chosen in the file dialog.
  void Upload(const std::string& content) {
    dir.WriteFile("text.txt", std::vector<uint8_t>(content.begin(), content.end()));
    questions.QueueFile(dir.File("text.txt"));
    upload.SendTextFile();
    typing.Deliver();
  }
  std::string Typed() const {
    std::string text;
    for (const auto& t : typing.typed) text += t.ch;
    return text;
  }

  TempDirectory dir;
  SessionState session;
  MainWindowState state;
  testing::RecordingMenuItems menu;
  MenuState menuState{menu};
  testing::ScriptedQuestions questions;
  testing::ManualClock clock;
  LineBuffer lines{LineBuffer::kTerminalLines, 8};
  testing::RecordingTerminalView view;
  testing::RecordingNotices notices;
  testing::RecordingPortWriter port;
  CaptureFile capture;
  ReceivedCharPipeline pipeline{session, lines, view, notices, port};
  QueuedTyping typing{pipeline, clock};
  TextUpload upload{TextUploadLinks{session, state, menuState, questions, typing, clock}};
};

TEST_F(TextUploadTest, LineFeedsBecomePausesBetweenTheTextAndItsCarriageReturn) {
  session.LocalEcho = false;
  Upload("ab\r\ncd\r\n");
  EXPECT_EQ(questions.FileMasks(), std::vector<std::string>{"*.*"});
  EXPECT_EQ(port.Bytes(), "ab\rcd\r");
  // Each pause is more than 100 ms and comes after the line's letters, before its CR.
  const std::vector<QueuedTyping::Typed> expected = {{'a', 0},   {'b', 0},   {'\r', 101},
                                                     {'c', 101}, {'d', 101}, {'\r', 202}};
  EXPECT_EQ(typing.typed, expected);
  EXPECT_EQ(state.UploadFileName, dir.File("text.txt"));
  EXPECT_FALSE(state.UploadRunning);
  EXPECT_TRUE(questions.Messages().empty());
}

TEST_F(TextUploadTest, WhatIsSent) {
  const struct {
    const char* what;
    std::string content;
    std::string sent;
  } cases[] = {
      {"line feeds only: no line ends, only pauses", "ab\ncd\n", "abcd"},
      {"^Z ends the text",
       std::string("ab\x1A"
                   "cd",
                   5),
       "ab"},
      {"an empty file", "", ""},
      {"ANSI letters go out in the OEM set", "\xE4\xFC", "\x84\x81"},
  };
  for (const auto& c : cases) {
    port.Clear();
    typing.typed.clear();
    session.LocalEcho = false;
    Upload(c.content);
    EXPECT_EQ(port.Bytes(), c.sent) << c.what;
    EXPECT_FALSE(state.UploadRunning) << c.what;
  }
}

class TextUploadEchoTest : public TextUploadTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TextUploadEchoTest, LocalEchoShowsAndCapturesTheTextAsTypedKeysDo) {
  const bool echo = GetParam();
  ASSERT_TRUE(capture.Open(dir.File("echo.log")));
  session.LocalEcho = echo;
  Upload("hi\r\n");
  capture.Close();
  EXPECT_EQ(port.Bytes(), "hi\r");
  EXPECT_EQ(lines.Count() > 0 ? lines.Line(0) : "", echo ? "hi" : "");
  EXPECT_EQ(TempDirectory::ReadAll(dir.File("echo.log")), echo ? "hi\r\n" : "");
}

INSTANTIATE_TEST_SUITE_P(Echo, TextUploadEchoTest, ::testing::Bool());

TEST_F(TextUploadTest, EscapeEndsTheUploadBeforeTheNextCharacter) {
  session.LocalEcho = false;
  // Escape in the main window while the events are handled for the third character.
  typing.onEvents = [this](int round) {
    if (round == 3) StopSendingJobs(state);
  };
  Upload("abcdef");
  // The third character was already on its way; nothing after it is.
  EXPECT_EQ(port.Bytes(), "abc");
  EXPECT_FALSE(state.UploadRunning);
}

// A line slower than the file: the terminal cannot take a character at once (its transmit
// queue is full, or a paste is still going out), so the upload waits for it, handling events,
// rather than typing into a queue that drops what it cannot hold.
TEST_F(TextUploadTest, ACharacterWaitsUntilTheTerminalCanSendIt) {
  session.LocalEcho = false;
  int notReady = 0;
  typing.ready = [&] { return Typed().size() != 2 || ++notReady > 3; };
  Upload("abcd");
  EXPECT_EQ(port.Bytes(), "abcd");
  EXPECT_EQ(typing.waits, 3);

  // Escape while waiting: the character read goes (after the wait), nothing after it.
  port.Clear();
  typing.typed.clear();
  typing.waits = 0;
  typing.ready = [&] { return Typed().size() != 1; };
  typing.onEvents = [this](int) {
    if (typing.waits > 0) StopSendingJobs(state);
  };
  Upload("wxyz");
  EXPECT_EQ(port.Bytes(), "wx");
  EXPECT_EQ(typing.waits, 1);
  EXPECT_FALSE(state.UploadRunning);
}

TEST_F(TextUploadTest, OneSendingJobAtATime) {
  session.LocalEcho = false;
  std::vector<std::optional<bool>> greyedDuring;
  bool closeAllowed = true;
  typing.onEvents = [&](int round) {
    if (round != 1) return;
    for (Command c : {Command::SendTextFile, Command::XmodemSend, Command::XmodemReceive,
                      Command::Dial, Command::Directory, Command::HangUp}) {
      greyedDuring.push_back(menu.Enabled(c));
    }
    // The command chosen again while the upload runs: no second file dialog.
    upload.SendTextFile();
    closeAllowed = !state.UploadRunning;
  };
  Upload("ab");
  EXPECT_EQ(questions.FileMasks().size(), 1u);
  EXPECT_EQ(greyedDuring, std::vector<std::optional<bool>>(6, false));
  EXPECT_FALSE(closeAllowed);
  EXPECT_EQ(port.Bytes(), "ab");
  for (Command c : {Command::SendTextFile, Command::XmodemSend, Command::XmodemReceive}) {
    EXPECT_EQ(menu.Enabled(c), true);
  }

  // A transfer running keeps the upload away, and so does a dial awaiting the modem's answer.
  session.TransferActive = true;
  upload.SendTextFile();
  session.TransferActive = false;
  session.Dialling = true;
  upload.SendTextFile();
  EXPECT_EQ(questions.FileMasks().size(), 1u);
}

TEST_F(TextUploadTest, AFileThatCannotBeOpenedIsNotFound) {
  const std::string names[] = {dir.File("missing.txt"), dir.Path()};
  for (const std::string& name : names) {
    questions.Clear();
    questions.QueueFile(name);
    upload.SendTextFile();
    EXPECT_EQ(questions.Messages(),
              (std::vector<Message>{{"Datei nicht gefunden!", "Fehler", MB_OK | MB_ICONHAND}}))
        << name;
    EXPECT_TRUE(typing.typed.empty());
    EXPECT_FALSE(state.UploadRunning);
    EXPECT_TRUE(menu.Calls().empty());
  }
  // A cancelled dialog does nothing at all.
  questions.Clear();
  upload.SendTextFile();
  EXPECT_TRUE(questions.Messages().empty());
}

TEST_F(TextUploadTest, AReadErrorEndsTheUploadAndTellsTheUser) {
  // The process's own memory at address 0 opens as a regular file and fails to read.
  questions.QueueFile("/proc/self/mem");
  upload.SendTextFile();
  EXPECT_TRUE(typing.typed.empty());
  EXPECT_FALSE(state.UploadRunning);
  EXPECT_EQ(questions.Messages(), (std::vector<Message>{{UploadReadFailedText("/proc/self/mem"),
                                                         "Fehler", MB_OK | MB_ICONHAND}}));
  EXPECT_EQ(menu.Enabled(Command::SendTextFile), true);
}

}  // namespace
}  // namespace korvane
