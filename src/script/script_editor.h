// The script editor's commands without a window system: open and save through the file dialog
// "Dateiwahl" with the mask "*.SCR", the question about unsaved changes when the editor closes,
// and the drag of a command from the palette onto a statement. They work on the editor's
// statement list (its script, file name and saved fingerprint) and ask the user through
// UserQuestions; the window shows the title and the list they leave.
//
// Nothing the user made is lost without the user's word: a script with unsaved changes is
// neither closed nor replaced by an opened file before the user has answered "Skript
// verändert!" with No, or with Yes and the script was saved. A save that fails says so and
// keeps the old file and the saved fingerprint; a file that is not a script says "Script-Fehler"
// and the script shown stays.
#pragma once

#include <string>
#include <string_view>

#include "script/statement_kind.h"
#include "script/work_space.h"
#include "session/user_questions.h"

namespace korvane {

// The file mask of the editor's file dialogs.
inline constexpr char kScriptFileMask[] = "*.SCR";
// The title of an editor whose script has no file yet.
inline constexpr char kScriptEditorTitle[] = "Skript-Editor";

class ScriptEditor {
 public:
  enum class SaveResult : uint8_t {
    Saved,      // the script is in its file, and its fingerprint taken
    Empty,      // an empty script is never written: nothing happened
    Cancelled,  // the user cancelled the file dialog: nothing happened
    Failed,     // the file could not be written; the user was told, the old file stays
  };

  // Both must outlive the editor.
  ScriptEditor(WorkSpace& list, UserQuestions& questions);

  // The window title: kScriptEditorTitle, or "Skript - [path]" once the script has a file.
  std::string Title() const;

  // Command 100: asks about unsaved changes first, then for the file; shows the opened script
  // from its first statement without a selection. True when a script was opened.
  bool Open();
  // Command 101: saves into the script's file, or as command 102 when it has none.
  SaveResult Save();
  // Command 102: asks for the file, then saves into it; the file becomes the script's only
  // when the save succeeded.
  SaveResult SaveAs();

  // The close check: true when the editor may close. Unchanged scripts close at once;
  // otherwise the user answers "Skript verändert!\rSpeichern?": No closes, Cancel stays, Yes
  // saves and closes once the script is saved.
  bool MayClose();

  // The drag of a command: started by the palette at a point of the editor's client area,
  // moved with the mouse, ended where the button is released. Ending it on the statement
  // `index` replaces that statement with a new one of the dragged kind (Value 0, no text);
  // kNoStatement changes nothing. True when a statement was replaced.
  void StartDrag(StatementKind kind, int x, int y);
  void MoveDrag(int x, int y);
  bool EndDrag(int index);
  bool Dragging() const { return dragging_; }
  StatementKind DragKind() const { return drag_kind_; }
  // The drag's last point (the centre of the drag icon once the mouse has moved).
  int DragX() const { return drag_x_; }
  int DragY() const { return drag_y_; }

 private:
  // Before the script goes: true when it may (unchanged, or the user agreed or saved it).
  bool MayDiscard();
  // Writes the script to `path` (ANSI); says so when that fails.
  SaveResult SaveTo(const std::string& path);

  // The drag point before the first drag.
  static constexpr int kInitialDragX = 350;
  static constexpr int kInitialDragY = 200;

  WorkSpace& list_;
  UserQuestions& questions_;
  bool dragging_ = false;
  StatementKind drag_kind_ = StatementKind::EMPTY;
  int drag_x_ = kInitialDragX;
  int drag_y_ = kInitialDragY;
};

}  // namespace korvane
