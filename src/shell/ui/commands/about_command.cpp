/*
 * Shows the About dialog from the command table. The handler captures `this`, so this object must
 * live for as long as the table can call it.
 */
#include "shell/ui/commands/about_command.h"

#include "shell/ui/about_dialog.h"

namespace korvane {

namespace {
constexpr QPoint kAboutDialogPlace(107, 28);
}  // namespace

AboutCommand::AboutCommand(QWidget& mainWindow, QWidget& clientArea)
    : main_window_(mainWindow), client_area_(clientArea) {}

void AboutCommand::Register(CommandTable& table) {
  table.Add(Command::About, [this] { Run(); });
}

void AboutCommand::Run() {
  AboutDialog dialog(&main_window_);
  dialog.MoveTo(&client_area_, kAboutDialogPlace.x(), kAboutDialogPlace.y());
  dialog.exec();
}

}  // namespace korvane
