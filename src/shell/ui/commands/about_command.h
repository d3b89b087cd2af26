// Command 12 ("&Info über Korvane"): the About dialog; OK closes it, nothing else happens.
#pragma once

#include <QWidget>

#include "shell/commands/command_table.h"

namespace korvane {

class AboutCommand {
 public:
  AboutCommand(QWidget& mainWindow, QWidget& clientArea);
  void Register(CommandTable& table);
  void Run();

 private:
  QWidget& main_window_;
  QWidget& client_area_;
};

}  // namespace korvane
