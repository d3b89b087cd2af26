// ScriptEditorWindow: the script editor "Skript-Editor", a window of its own owned by the main
// window, 320 x 350 without a sizing border, with the menu "&Skript" (open, save, save as,
// end). Its client area holds, from the left, the statement list in its frame, the scroll bar
// (control 102) and the statement space with the palette "Befehle".
//
// The user drags a command from the palette onto a statement, which it replaces; the drag
// picture follows the mouse over the whole client area, list and palette included. The Insert
// key adds an EMPTY statement, Delete removes the selected one, the arrow, page, Home and End
// keys scroll the list as the scroll bar does. Closing asks about unsaved changes; destroying
// the window (also with the main window) asks nothing.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QScrollBar>
#include <functional>
#include <map>
#include <memory>

#include "script/script_editor.h"
#include "script/script_menu.h"
#include "script/ui/palette_drag_target.h"
#include "session/user_questions.h"

class QAction;

namespace korvane {

class StatementSpace;
class StatementWindow;
class WorkSpaceWindow;

class ScriptEditorWindow final : public QMainWindow, public PaletteDragTarget {
 public:
  static constexpr QSize kSize{320, 350};
  // The scroll bar's control id, and its place.
  static constexpr int kScrollBarId = 102;
  static constexpr QRect kScrollBarRect{208, 3, 20, 305};

  // Makes the editor's own message boxes and file dialogs, owned by the editor window.
  using QuestionsMaker = std::function<std::unique_ptr<UserQuestions>(QWidget& editor)>;

  // A new editor with an empty, unnamed script, owned by `mainWindow` (which becomes active
  // again when the editor closes). It asks the user through `questions` when given (which
  // must outlive the editor), otherwise through the ones `makeQuestions` makes for it; with
  // neither, every question is answered with Cancel.
  ScriptEditorWindow(QWidget* mainWindow, UserQuestions* questions,
                     const QuestionsMaker& makeQuestions = {});
  ~ScriptEditorWindow() override;

  // Runs a menu command.
  void RunCommand(ScriptMenuCommand command);

  ScriptEditor& Commands() { return *editor_; }
  WorkSpaceWindow* ListWindow() const { return work_space_; }
  QScrollBar* ScrollBar() const { return scroll_bar_; }
  StatementSpace* Space() const { return space_; }
  StatementWindow* Palette() const { return palette_; }
  // The client area below the menu bar, and the picture that follows the mouse in a drag.
  QWidget* ClientArea() const;
  QLabel* DragPicture() const { return drag_picture_; }
  QAction* Action(ScriptMenuCommand command) const;

  // PaletteDragTarget: the drag of a command from the palette.
  void StartDrag(StatementKind kind, QPoint screenPoint) override;
  bool Dragging() const override { return editor_->Dragging(); }
  void MoveDrag(QPoint screenPoint) override;
  void EndDrag(QPoint screenPoint) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  class Client;

  void BuildMenu();
  void LayOut();
  void OnKey(QKeyEvent* event);
  void OnScrolled(int position);
  // After the list changed its statements: the list is redrawn, the scroll bar follows.
  void ListChanged();
  void FollowScript();

  std::unique_ptr<UserQuestions> own_questions_;
  UserQuestions* questions_;
  QWidget* main_window_;
  Client* client_ = nullptr;
  WorkSpaceWindow* work_space_ = nullptr;
  QScrollBar* scroll_bar_ = nullptr;
  StatementSpace* space_ = nullptr;
  StatementWindow* palette_ = nullptr;
  QLabel* drag_picture_ = nullptr;
  std::unique_ptr<ScriptEditor> editor_;
  std::map<ScriptMenuCommand, QAction*> actions_;
};

}  // namespace korvane
