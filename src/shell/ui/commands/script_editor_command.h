// Command 1, "&Skript-Editor": opens the script editor, a window of its own owned by the main
// window (kept above it, minimised with it) with the title "Skript-Editor", 320 x 350, inside
// the main window's client area, and greys the menu item while it exists;
// the item is enabled again when the editor window is destroyed. The editor window comes from
// a factory (shell/ui/script_windows.h makes the real one); without one the command does
// nothing.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "session/menu_state.h"
#include "shell/commands/command_table.h"

namespace korvane {

class ScriptEditorCommand {
 public:
  // Makes the editor window, parented to the main window; null when it could not be made.
  using Factory = std::function<QWidget*(QWidget& mainWindow)>;

  ScriptEditorCommand(QWidget& mainWindow, MenuState& menu, Factory factory);

  void Register(CommandTable& table);
  void Run();
  // Closes the editor when it is open, as its own close does (it asks about an unsaved
  // script). False when it stays open.
  bool CloseEditor();

 private:
  QWidget& main_window_;
  MenuState& menu_;
  Factory factory_;
  QPointer<QWidget> editor_;
};

}  // namespace korvane
