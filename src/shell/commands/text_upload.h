// Command 13, "&Textdatei senden": sends a text file to the remote side as if the user typed
// it. Every byte of the file is queued to the terminal window as a typed character (so the
// character pipeline converts, writes, shows and captures it as it does for keys); a line feed
// is not sent, a pause of more than 100 ms stands in its place. Pending window events are
// handled before each character is queued, so received text is shown, scripts advance and
// Escape in the main window (which clears UploadRunning) ends the upload. Because a character
// is only queued and reaches the pipeline when the events are next handled, the pause of a
// line end falls between the line's text and its carriage return.
//
// A line slower than the file (a paced modem, a slow serial port) fills the port's transmit
// queue: a character is then handed on only once the queue has room for it, so none is lost;
// a line that takes nothing for a second gets it all the same, so that the events (Escape
// among them) are handled again.
//
// The upload ends at the end of the file, at a ^Z, when UploadRunning is cleared, or at once
// when the file cannot be read any further (the user is told; what was sent stays sent). One
// sending job runs at a time: while it runs, the upload and the two transfer commands are
// greyed, and the command does nothing if it arrives anyway.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "session/clock.h"
#include "session/menu_items.h"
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
  // Queues `ch` to the terminal window as a typed character, to be handled with the events.
  virtual void PostTypedChar(uint8_t ch) = 0;
};

// The pause that stands in for a line feed; the wait ends once more than this has passed.
inline constexpr uint32_t kLineFeedPauseMilliseconds = 100;
// How long the upload waits for room on the line for one character, and its steps.
inline constexpr uint32_t kLineRoomPatienceMilliseconds = 1000;
inline constexpr uint32_t kLineRoomStepMilliseconds = 5;
// The character that ends a text file before its physical end.
inline constexpr uint8_t kEndOfTextFile = 26;  // ^Z

// The message when the upload's file `name` (ANSI) cannot be read any further.
std::string UploadReadFailedText(std::string_view name);

struct TextUploadLinks {
  const SessionState& session;  // a running transfer keeps the upload away
  MainWindowState& state;       // UploadFileName, UploadRunning
  MenuItems& menu;
  UserQuestions& questions;  // the file dialog and the messages
  TypingQueue& typing;
  Clock& clock;  // the pause of a line feed
  // How many bytes the port's transmit queue has room for now; empty: always enough.
  std::function<size_t()> lineRoom = {};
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
  // Waits until the line has room for the character posted last (see above).
  void WaitForRoom();

  TextUploadLinks links_;
  UploadFile file_;
  bool posted_ = false;  // a character is posted and not yet handed on
};

}  // namespace korvane
