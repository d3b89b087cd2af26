#include "shell/ui/commands/script_editor_command.h"

namespace korvane {

namespace {
constexpr QSize kEditorSize(320, 350);
}  // namespace

ScriptEditorCommand::ScriptEditorCommand(QWidget& mainWindow, MenuItems& menu, Factory factory)
    : main_window_(mainWindow), menu_(menu), factory_(std::move(factory)) {}

void ScriptEditorCommand::Register(CommandTable& table) {
  table.Add(Command::ScriptEditor, [this] { Run(); });
}

void ScriptEditorCommand::Run() {
  if (!factory_) return;
  QWidget* editor = factory_(main_window_);
  if (editor == nullptr) return;
  editor->setWindowTitle(QStringLiteral("Skript-Editor"));
  editor->setWindowFlags(editor->windowFlags() | Qt::Window | Qt::WindowSystemMenuHint);
  editor->resize(kEditorSize);
  editor->show();
  menu_.SetEnabled(Command::ScriptEditor, false);
  // As the editor goes, the item is enabled again.
  QObject::connect(editor, &QObject::destroyed, &main_window_,
                   [this] { menu_.SetEnabled(Command::ScriptEditor, true); });
}

}  // namespace korvane
