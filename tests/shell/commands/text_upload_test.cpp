#include "shell/commands/text_upload.h"

#include <gtest/gtest.h>

#include <algorithm>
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
  std::function<void(int)> onEvents;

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
  testing::ScriptedQuestions questions;
  testing::ManualClock clock;
  LineBuffer lines{LineBuffer::kTerminalLines, 8};
  testing::RecordingTerminalView view;
  testing::RecordingNotices notices;
  testing::RecordingPortWriter port;
  CaptureFile capture;
  ReceivedCharPipeline pipeline{session, lines, view, notices, port};
  QueuedTyping typing{pipeline, clock};
  TextUpload upload{TextUploadLinks{session, state, menu, questions, typing, clock}};
};

TEST_F(TextUploadTest, LineFeedsBecomePausesBetweenTheTextAndItsCarriageReturn) {
  session.LocalEcho = false;
  Upload("ab\r\ncd\r\n");
  EXPECT_EQ(questions.FileMasks(), std::vector<std::string>{"*.*"});
  EXPECT_EQ(port.Bytes(), "ab\rcd\r");
  // Each pause is more than 100 ms and comes after the line's letters, before its CR.
  const std::vector<QueuedTyping::Typed> expected = {
      {'a', 0}, {'b', 0}, {'\r', 101}, {'c', 101}, {'d', 101}, {'\r', 202}};
  EXPECT_EQ(typing.typed, expected);
  EXPECT_EQ(state.UploadFileName, dir.File("text.txt"));
  EXPECT_FALSE(state.UploadRunning);
  EXPECT_TRUE(questions.Messages().empty());
}

TEST(TextUploadLineTest, ALineSlowerThanTheFileLosesNothing) {
  // A transmit queue of three bytes that the line empties by one byte each 20 ms; a port
  // that drops what does not fit, as a real one does.
  struct SlowLine final : PortWriter {
    int16_t PortWrite(const char* bytes, int16_t count) override {
      Drain();
      const int16_t taken = std::min<int16_t>(count, static_cast<int16_t>(Room()));
      queued += static_cast<size_t>(taken);
      sent.append(bytes, static_cast<size_t>(taken));
      return taken;
    }
    size_t Room() {
      Drain();
      return 3 - queued;
    }
    void Drain() {
      while (queued > 0 && clock->Now() >= drained + 20) {
        --queued;
        drained += 20;
      }
      if (queued == 0) drained = clock->Now();
    }
    testing::ManualClock* clock = nullptr;
    size_t queued = 0;
    uint32_t drained = 0;
    std::string sent;
  };
  TempDirectory dir;
  SessionState session;
  session.PortOpened = true;
  session.LocalEcho = false;
  MainWindowState state;
  testing::RecordingMenuItems menu;
  testing::ScriptedQuestions questions;
  testing::ManualClock clock;
  LineBuffer lines{LineBuffer::kTerminalLines, 8};
  testing::RecordingTerminalView view;
  testing::RecordingNotices notices;
  SlowLine line;
  line.clock = &clock;
  ReceivedCharPipeline pipeline{session, lines, view, notices, line};
  QueuedTyping typing{pipeline, clock};
  TextUpload upload{TextUploadLinks{session, state, menu, questions, typing, clock,
                                    [&line] { return line.Room(); }}};
  const std::string text = "Eine Zeile, die l\xE4nger ist als die Warteschlange.\r\nUnd noch eine.";
  dir.WriteFile("text.txt", std::vector<uint8_t>(text.begin(), text.end()));
  questions.QueueFile(dir.File("text.txt"));
  upload.SendTextFile();
  typing.Deliver();
  EXPECT_EQ(line.sent, "Eine Zeile, die l\x84nger ist als die Warteschlange.\rUnd noch eine.");
}

TEST_F(TextUploadTest, WhatIsSent) {
  const struct {
    const char* what;
    std::string content;
    std::string sent;
  } cases[] = {
      {"line feeds only: no line ends, only pauses", "ab\ncd\n", "abcd"},
      {"^Z ends the text", std::string("ab\x1A" "cd", 5), "ab"},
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

TEST_F(TextUploadTest, OneSendingJobAtATime) {
  session.LocalEcho = false;
  std::vector<std::optional<bool>> greyedDuring;
  bool closeAllowed = true;
  typing.onEvents = [&](int round) {
    if (round != 1) return;
    greyedDuring = {menu.Enabled(Command::SendTextFile), menu.Enabled(Command::XmodemSend),
                    menu.Enabled(Command::XmodemReceive)};
    // The command chosen again while the upload runs: no second file dialog.
    upload.SendTextFile();
    closeAllowed = !state.UploadRunning;
  };
  Upload("ab");
  EXPECT_EQ(questions.FileMasks().size(), 1u);
  EXPECT_EQ(greyedDuring, (std::vector<std::optional<bool>>{false, false, false}));
  EXPECT_FALSE(closeAllowed);
  EXPECT_EQ(port.Bytes(), "ab");
  for (Command c : {Command::SendTextFile, Command::XmodemSend, Command::XmodemReceive}) {
    EXPECT_EQ(menu.Enabled(c), true);
  }

  // A transfer running keeps the upload away.
  session.TransferActive = true;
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
  EXPECT_EQ(questions.Messages(),
            (std::vector<Message>{{UploadReadFailedText("/proc/self/mem"), "Fehler",
                                   MB_OK | MB_ICONHAND}}));
  EXPECT_EQ(menu.Enabled(Command::SendTextFile), true);
}

}  // namespace
}  // namespace korvane
