#include "shell/ui/commands/directory_command.h"

#include "directory/ui/directory_dialog.h"

namespace korvane {

namespace {
// Where the dialog opens, in dialog units from the client area's top-left corner.
constexpr QPoint kDirectoryDialogPlace(20, 16);
}  // namespace

void DirectoryCommand::Register(CommandTable& table) {
  table.Add(Command::Directory, [this] { ShowDirectory(); });
}

void DirectoryCommand::ShowDirectory() {
  if (KeptAway(Command::Directory, CurrentLineUse(links_.state, links_.session))) return;
  bool dial = false;
  {
    DirectoryDialog dialog(*links_.state.Directory, links_.session, links_.questions,
                           &links_.mainWindow);
    dialog.MoveTo(&links_.clientArea, kDirectoryDialogPlace.x(), kDirectoryDialogPlace.y());
    dialog.exec();
    dial = dialog.DialRequested();
  }
  if (dial) links_.notices.Post(DialNumber{});
}

}  // namespace korvane
