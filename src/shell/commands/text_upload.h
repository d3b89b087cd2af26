// Command 13, "&Textdatei senden": sends a text file to the remote side as if the user typed
// it. Every byte of the file is queued to the terminal window as a typed character (so the
// character pipeline converts, writes, shows and captures it as it does for keys); a line feed
// is not sent, a pause of more than 100 ms stands in its place. Pending window events are
// handled before each character is queued, so received text is shown, scripts advance and
// Escape in the main window (which clears UploadRunning) ends the upload. A character waits
// (handling the events) until the terminal can send it at once, so none is lost to a full
// transmit queue and none overtakes a paste. Because a character
// is only queued and reaches the pipeline when the events are next handled, the pause of a
// line end falls between the line's text and its carriage return.
//
// The upload ends at the end of the file, at a ^Z, when UploadRunning is cleared, or at once
// when the file cannot be read any further (the user is told; what was sent stays sent). While
// it runs the line is in use (menu_state.h): the upload, both transfer commands, the dials and
// the hang-up are greyed. The command does nothing if it arrives while a sending job runs or
// while a dial awaits the modem's answer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "session/clock.h"
#include "session/menu_state.h"
#include "session/session_state.h"
#include "session/user_questions.h"
#include "shell/commands/command_table.h"
#include "shell/commands/upload_file.h"
#include "shell/main_window_state.h"

namespace korvane {

// What the upload needs of the window system.
class TypingQueue {
 public:
  virtual ~TypingQueue() = default;
  // Handles every event that is pending now, then returns.
  virtual void HandlePendingEvents() = 0;
  // Whether a character typed now reaches the line at once: the terminal has nothing typed
  // waiting before it (a paste) and the port's transmit queue has room for it.
  virtual bool Ready() = 0;
  // Waits for the next events and handles them.
  virtual void WaitForEvents() = 0;
  // Queues `ch` to the terminal window as a typed character, to be handled with the events.
  virtual void PostTypedChar(uint8_t ch) = 0;
};

// The pause that stands in for a line feed; the wait ends once more than this has passed.
inline constexpr uint32_t kLineFeedPauseMilliseconds = 100;
// The character that ends a text file before its physical end.
inline constexpr uint8_t kEndOfTextFile = 26;  // ^Z

// The message when the upload's file `name` (ANSI) cannot be read any further.
std::string UploadReadFailedText(std::string_view name);

struct TextUploadLinks {
  const SessionState& session;  // a running transfer keeps the upload away
  MainWindowState& state;       // UploadFileName, UploadRunning
  MenuState& menu;
  UserQuestions& questions;  // the file dialog and the messages
  TypingQueue& typing;
  Clock& clock;  // the pause of a line feed
};

class TextUpload {
 public:
  explicit TextUpload(const TextUploadLinks& links) : links_(links) {}

  // Enters command 13.
  void Register(CommandTable& table);

  // Command 13: the file dialog with "*.*"; "Datei nicht gefunden!" when the chosen file cannot
  // be opened; then the upload, which returns when it has ended.
  void SendTextFile();

 private:
  void Send();

  TextUploadLinks links_;
  UploadFile file_;
};

}  // namespace korvane
