#include "shell/ui/commands/line_dialog_commands.h"

#include "shell/ui/dial_dialog.h"
#include "shell/ui/modem_dialog.h"

namespace korvane {

namespace {
// Where the dialogs open, in dialog units from the client area's top-left corner.
constexpr QPoint kModemDialogPlace(38, 39);
constexpr QPoint kDialDialogPlace(64, 116);
}  // namespace

LineDialogCommands::LineDialogCommands(QWidget& mainWindow, QWidget& clientArea,
                                       MainWindowState& state, LineCommands& line)
    : main_window_(mainWindow), client_area_(clientArea), state_(state), line_(line) {}

void LineDialogCommands::Register(CommandTable& table) {
  table.Add(Command::ModemSettings, [this] { ModemSettings(); });
  table.Add(Command::Dial, [this] { Dial(); });
}

void LineDialogCommands::ModemSettings() {
  ModemDialog dialog(state_.InitString, state_.DialPrefix, &main_window_);
  dialog.MoveTo(&client_area_, kModemDialogPlace.x(), kModemDialogPlace.y());
  if (dialog.exec() == QDialog::Accepted) {
    line_.SetModemStrings(dialog.InitString(), dialog.DialPrefix());
  }
}

void LineDialogCommands::Dial() {
  // While a sending job has the line, no dialog that could only end in a refused dial.
  if (!line_.Allows(Command::Dial)) return;
  DialDialog dialog(&main_window_);
  dialog.MoveTo(&client_area_, kDialDialogPlace.x(), kDialDialogPlace.y());
  if (dialog.exec() == QDialog::Accepted) line_.DialByHand(dialog.Number());
}

}  // namespace korvane
