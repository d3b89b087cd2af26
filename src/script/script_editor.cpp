/*
 * Runs the editor's commands on a statement list it does not own and puts its questions to the
 * user through UserQuestions. Open and MayClose both go through MayDiscard, which may itself save.
 * Save turns to SaveAs when the list has no file name, and both write through SaveTo, which takes
 * a new fingerprint once the write succeeded. The list holds the path in ANSI; it is converted to
 * UTF-8 for file access and for shown text.
 */
#include "script/script_editor.h"

#include <memory>
#include <optional>

#include "platform/charset.h"
#include "script/script_file.h"

namespace korvane {

namespace {

constexpr char kChangedQuestion[] = "Skript verändert!\rSpeichern?";
constexpr char kChangedCaption[] = "Achtung";
constexpr char kNotAScript[] = "Script-Fehler";
constexpr char kErrorCaption[] = "Fehler";

std::string SaveFailedText(const std::string& path) {
  return "Skript-Datei kann nicht gespeichert werden: " + AnsiToUtf8(path);
}

}  // namespace

ScriptEditor::ScriptEditor(WorkSpace& list, UserQuestions& questions)
    : list_(list), questions_(questions) {}

std::string ScriptEditor::Title() const {
  if (list_.FileName().empty()) return kScriptEditorTitle;
  return "Skript - [" + AnsiToUtf8(list_.FileName()) + "]";
}

bool ScriptEditor::MayDiscard() {
  if (!list_.Changed()) return true;
  switch (
      questions_.MessageBox(kChangedQuestion, kChangedCaption, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDNO:
      return true;
    case IDYES: {
      const SaveResult saved = Save();
      // Empty counts as consent: Save writes nothing for a list without statements, so Yes still
      // lets the script go. A failed save or a cancelled file dialog keeps it.
      return saved == SaveResult::Saved || saved == SaveResult::Empty;
    }
    default:
      return false;
  }
}

bool ScriptEditor::Open() {
  if (!MayDiscard()) return false;
  const std::optional<std::string> path = questions_.ChooseFile(kScriptFileMask);
  if (!path) return false;
  // Loaded into a separate object first, so a file that is refused leaves the list and its file
  // name untouched.
  std::unique_ptr<Script> script = LoadScript(AnsiToUtf8(*path));
  if (!script) {
    questions_.MessageBox(kNotAScript, kErrorCaption, MB_OK | MB_ICONHAND);
    return false;
  }
  list_.Own(std::move(script));
  list_.SetFileName(*path);
  return true;
}

ScriptEditor::SaveResult ScriptEditor::SaveTo(const std::string& path) {
  if (!SaveScript(list_.CurrentScript(), AnsiToUtf8(path))) {
    questions_.MessageBox(SaveFailedText(path), kErrorCaption, MB_OK | MB_ICONHAND);
    return SaveResult::Failed;
  }
  // Taken only after a successful write; after a failed one the old fingerprint must stay, or the
  // unsaved changes would pass for saved.
  list_.TakeFingerprint();
  return SaveResult::Saved;
}

ScriptEditor::SaveResult ScriptEditor::Save() {
  if (list_.Count() == 0) return SaveResult::Empty;
  if (list_.FileName().empty()) return SaveAs();
  return SaveTo(list_.FileName());
}

ScriptEditor::SaveResult ScriptEditor::SaveAs() {
  if (list_.Count() == 0) return SaveResult::Empty;
  const std::optional<std::string> path = questions_.ChooseFile(kScriptFileMask);
  if (!path) return SaveResult::Cancelled;
  const SaveResult result = SaveTo(*path);
  // Set last, so that after a failure the next Save still goes to the previous file, or asks again
  // if there was none.
  if (result == SaveResult::Saved) list_.SetFileName(*path);
  return result;
}

bool ScriptEditor::MayClose() {
  return MayDiscard();
}

void ScriptEditor::StartDrag(StatementKind kind, int x, int y) {
  dragging_ = true;
  drag_kind_ = kind;
  drag_x_ = x;
  drag_y_ = y;
}

void ScriptEditor::MoveDrag(int x, int y) {
  if (!dragging_) return;
  drag_x_ = x;
  drag_y_ = y;
}

bool ScriptEditor::EndDrag(int index) {
  if (!dragging_) return false;
  // The drag is over even when Replace then turns the index down.
  dragging_ = false;
  return list_.Replace(index, drag_kind_);
}

}  // namespace korvane
