// Command 2 ("&Schnittstelle"): the port settings dialog over the terminal window's serial link;
// its rules are port_settings.h's.
#pragma once

#include <QWidget>

#include "shell/commands/command_table.h"
#include "terminal/port_settings.h"

namespace korvane {

class PortSettingsCommand {
 public:
  PortSettingsCommand(QWidget& mainWindow, QWidget& clientArea, SerialLink& link,
                      const PortSettingsLinks& links);

  void Register(CommandTable& table);
  void Run();

 private:
  QWidget& main_window_;
  QWidget& client_area_;
  SerialLink& link_;
  PortSettingsLinks links_;
};

}  // namespace korvane
