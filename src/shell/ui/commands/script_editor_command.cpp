#include "shell/ui/commands/script_editor_command.h"

#include <QMainWindow>

namespace korvane {

namespace {
constexpr QSize kEditorSize(320, 350);
// Where the editor's frame opens: this far into the main window's client area from its
// top-left corner, below the menu bar.
constexpr QPoint kEditorPlace(16, 16);
}  // namespace

ScriptEditorCommand::ScriptEditorCommand(QWidget& mainWindow, MenuState& menu, Factory factory)
    : main_window_(mainWindow), menu_(menu), factory_(std::move(factory)) {}

void ScriptEditorCommand::Register(CommandTable& table) {
  table.Add(Command::ScriptEditor, [this] { Run(); });
}

void ScriptEditorCommand::Run() {
  if (!factory_) return;
  QWidget* editor = factory_(main_window_);
  if (editor == nullptr) return;
  editor->setWindowTitle(QStringLiteral("Skript-Editor"));
  // A window of its own, owned by the main window (kept above it, minimised with it), with
  // its system menu.
  Qt::WindowFlags flags = editor->windowFlags() | Qt::WindowSystemMenuHint;
  if (!editor->isWindow()) flags |= Qt::Tool;
  editor->setWindowFlags(flags);
  editor->resize(kEditorSize);
  const auto* main = qobject_cast<const QMainWindow*>(&main_window_);
  const QWidget* area =
      main != nullptr && main->centralWidget() != nullptr ? main->centralWidget() : &main_window_;
  editor->move(area->mapToGlobal(kEditorPlace));
  editor->show();
  editor_ = editor;
  menu_.SetEditorOpen(true);
  // As the editor goes, the item is enabled again.
  QObject::connect(editor, &QObject::destroyed, &main_window_,
                   [this] { menu_.SetEditorOpen(false); });
}

bool ScriptEditorCommand::CloseEditor() {
  return editor_ == nullptr || !editor_->isVisible() || editor_->close();
}

}  // namespace korvane
