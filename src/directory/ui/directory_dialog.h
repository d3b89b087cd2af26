// The dialog "Verzeichnis" (DIRECTORY): the phone directory as one line of fixed columns per
// entry under the header line "Name / Telefonnummer / Skript", and the buttons OK, "Editieren",
// "Wählen" (the default) and Cancel. The user edits lines, not entries: "Editieren" (or the
// Insert key for a new line in front of the selected one, at the top without a selection)
// opens "Eintrag" on one line, the Delete key deletes the selected line without asking. OK
// makes the lines the new directory; "Wählen" or a double-click on a line does the same and
// also asks for that line to be dialled; Cancel, Escape and the close box leave the directory
// as it was, whatever was edited.
#pragma once

#include <QPushButton>

#include "directory/directory_collection.h"
#include "directory/directory_lines.h"
#include "directory/ui/directory_list_box.h"
#include "session/session_state.h"
#include "session/user_questions.h"
#include "toolkit/korvane_dialog.h"

namespace korvane {

class DirectoryDialog final : public KorvaneDialog {
 public:
  // The control ids.
  static constexpr int kListId = 140;
  static constexpr int kLineId = 141;
  static constexpr int kEditId = 200;
  static constexpr int kDialId = 201;
  // The header over the list.
  static constexpr const char* kHeader = "  Name                Telefonnummer         Skript";
  // The message for a number longer than a dial takes (caption "Fehler", stop icon).
  static constexpr const char* kNumberTooLong = "Die Telefonnummer ist zu lang!";
  // Where "Eintrag" opens, in dialog units from this dialog's top-left corner.
  static constexpr int kEntryDialogX = 40;
  static constexpr int kEntryDialogY = 30;

  // `directory` is replaced when the dialog is confirmed or a line dialled; `session` takes
  // the dial request.
  DirectoryDialog(DirectoryCollection& directory, SessionState& session, UserQuestions& questions,
                  QWidget* parent);

  // "Editieren" (newLine false) or the Insert key (newLine true).
  void EditEntry(bool newLine);
  // The Delete key.
  void DeleteSelected();
  // OK: the lines become the directory and the dialog ends as accepted.
  void RebuildDirectory();
  // "Wählen" and the double-click: the selected line's number and script go into the session,
  // then as RebuildDirectory. Nothing without a selected line.
  void DialEntry();

  // True once DialEntry has put a request into the session: the caller dials it once the
  // dialog has closed.
  bool DialRequested() const { return dial_requested_; }

  DirectoryListBox* List() const { return list_; }
  const DirectoryLines& Lines() const { return lines_; }
  QPushButton* EditButton() const { return edit_; }
  QPushButton* DialButton() const { return dial_; }

 private:
  void ShowLine(int index, bool inserted);

  DirectoryCollection& directory_;
  SessionState& session_;
  UserQuestions& questions_;
  DirectoryLines lines_;
  DirectoryListBox* list_;
  QPushButton* edit_;
  QPushButton* dial_;
  bool dial_requested_ = false;
};

}  // namespace korvane
