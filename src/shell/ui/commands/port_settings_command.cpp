/*
 * Connects the port settings command to a modal dialog and hands an accepted result to
 * ApplyPortChoices. The dialog works on values passed in at its construction.
 */
#include "shell/ui/commands/port_settings_command.h"

#include "platform/serial_device_list.h"
#include "terminal/ui/port_dialog.h"

namespace korvane {

namespace {
// Where the dialog opens, in dialog units from the client area's top-left corner.
constexpr QPoint kPortDialogPlace(18, 18);
}  // namespace

PortSettingsCommand::PortSettingsCommand(QWidget& mainWindow, QWidget& clientArea, SerialLink& link,
                                         const PortSettingsLinks& links)
    : main_window_(mainWindow), client_area_(clientArea), link_(link), links_(links) {}

void PortSettingsCommand::Register(CommandTable& table) {
  // The handler keeps `this`, so the command object must outlive its use by the table.
  table.Add(Command::PortSettings, [this] { Run(); });
}

void PortSettingsCommand::Run() {
  const PortChoices choices = OpenPortSettings(link_);
  // The devices are listed anew for each run.
  PortDialog dialog(choices, OpenPortExtras(link_), ListSerialDevices(), &main_window_);
  dialog.MoveTo(&client_area_, kPortDialogPlace.x(), kPortDialogPlace.y());
  // exec() blocks until the dialog closes; any result but Accepted skips the apply step.
  if (dialog.exec() == QDialog::Accepted)
    ApplyPortChoices(dialog.Choices(), dialog.Extras(), link_, links_);
}

}  // namespace korvane
