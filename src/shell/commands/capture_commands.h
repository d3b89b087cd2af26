// The capture (log) file and local echo as the main window's commands keep them: choosing the
// capture file (command 9, "Protokoll-&Datei"), switching capture on and off (command 10,
// "&Protokollieren"), switching local echo (command 11, "&Lokales Echo"), and what is told to
// the user when the capture file fails.
#pragma once

#include <string>
#include <string_view>

#include "session/capture.h"
#include "session/menu_state.h"
#include "session/notices.h"
#include "session/session_state.h"
#include "session/user_questions.h"
#include "shell/commands/command_table.h"

namespace korvane {

// The message when the capture file `name` (ANSI) cannot be created.
std::string CaptureCreateFailedText(std::string_view name);
// The message when a line could not be written to the capture file `name` (ANSI).
std::string CaptureWriteFailedText(std::string_view name);

// A line could not be written (a full disk, a removed medium): the capture stops, keeping what
// was written; "&Protokollieren" is unchecked (and stays enabled, so the user can switch it on
// again), the status strip drops the capture field (ShowHint is posted), and the user is told
// once (caption "Fehler", stop icon). Saying capture is on while nothing reaches the file would
// be a failure reported as success.
void StopCaptureAfterWriteFailure(CaptureState& capture, MenuState& menu,
                                  MainWindowNotices& notices, UserQuestions& questions);

struct CaptureCommandLinks {
  SessionState& session;  // local echo
  CaptureState& capture;
  MenuState& menu;
  MainWindowNotices& notices;
  UserQuestions& questions;  // the file dialog and the messages
};

class CaptureCommands {
 public:
  explicit CaptureCommands(const CaptureCommandLinks& links) : links_(links) {}

  // Enters commands 9, 10 and 11.
  void Register(CommandTable& table);

  // Command 9: the file dialog with "*.LOG"; on OK the chosen path becomes the capture file's
  // name, whole (a cut name could lead to another file). An open capture stays open under its
  // old file. "&Protokollieren" is enabled while a name is set.
  void ChooseFile();

  // Command 10: capture on (the file is created or emptied) or off (it is closed, and deleted
  // when nothing was captured); the check mark follows, ShowHint is posted. A file that cannot
  // be created is told (caption "Fehler", stop icon) and capture stays off.
  void Switch();

  // Command 11: local echo on or off; the check mark follows.
  void SwitchLocalEcho();

 private:
  CaptureCommandLinks links_;
};

}  // namespace korvane
