// Commands 7 ("&Modem") and 8 ("&Wähle"): their dialogs, and the line commands (line_commands.h)
// that carry out what the user chose.
#pragma once

#include <QWidget>

#include "shell/commands/command_table.h"
#include "shell/commands/line_commands.h"
#include "shell/main_window_state.h"

namespace korvane {

class LineDialogCommands {
 public:
  // The dialogs open over `mainWindow`, placed relative to its client area `clientArea`.
  LineDialogCommands(QWidget& mainWindow, QWidget& clientArea, MainWindowState& state,
                     LineCommands& line);

  void Register(CommandTable& table);

  // Command 7: the modem strings in their dialog; OK takes them, Cancel leaves them.
  void ModemSettings();
  // Command 8: a number in its dialog; OK dials it by hand. Nothing while a sending job has
  // the line.
  void Dial();

 private:
  QWidget& main_window_;
  QWidget& client_area_;
  MainWindowState& state_;
  LineCommands& line_;
};

}  // namespace korvane
