// "&Rückblick speichern..." in "&Datei": the terminal's text (the scroll-back and the screen of
// the display shown) saved to a file the user chooses in the file dialog (mask "*.TXT"), as
// UTF-8 with a line feed after each row, through an atomic save, so an existing file is
// replaced whole or not at all. A file that cannot be written is told (caption "Fehler", stop
// icon) with the system's reason.
#pragma once

#include <functional>
#include <string>

#include "session/user_questions.h"
#include "shell/commands/command_table.h"

namespace korvane {

// The message when the scroll-back cannot be saved to `path` (UTF-8) for the reason `error`.
std::string ScrollbackNotSavedText(const std::string& path, int error);

struct ScrollbackSaveLinks {
  UserQuestions& questions;           // the file dialog and the message
  std::function<std::string()> text;  // the terminal's text as it is to be saved (UTF-8)
};

class ScrollbackSave {
 public:
  explicit ScrollbackSave(ScrollbackSaveLinks links) : links_(std::move(links)) {}

  // Enters the command.
  void Register(CommandTable& table);
  // The command: asks for the file and saves; false when nothing was saved (cancelled or
  // failed).
  bool Save();

 private:
  ScrollbackSaveLinks links_;
};

}  // namespace korvane
