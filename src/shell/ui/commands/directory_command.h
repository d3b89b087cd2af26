// Command 6 ("&Verzeichnis"): the phone directory dialog over the main window. Confirming it
// makes its lines the directory; dialling a line from it also puts the number and the script
// into the session and posts DialNumber once the dialog has closed, so the main window dials
// and starts the script when its event loop comes back. While a sending job has the line the
// command does nothing (menu_state.h): the dialog's main button dials.
#pragma once

#include <QWidget>

#include "session/notices.h"
#include "session/session_state.h"
#include "session/user_questions.h"
#include "shell/commands/command_table.h"
#include "shell/main_window_state.h"

namespace korvane {

class DirectoryCommand {
 public:
  struct Links {
    QWidget& mainWindow;
    QWidget& clientArea;  // where the dialog's place is counted from
    MainWindowState& state;
    SessionState& session;
    MainWindowNotices& notices;
    UserQuestions& questions;
  };

  explicit DirectoryCommand(const Links& links) : links_(links) {}

  void Register(CommandTable& table);
  void ShowDirectory();

 private:
  Links links_;
};

}  // namespace korvane
