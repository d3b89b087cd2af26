// The dialog "Eintrag" (ENTRY): the three texts of one directory line, "Name",
// "Telefonnummer" and "Skript", each at most 39 characters, over OK and Cancel. OK refuses a
// script name with a path in it (the script runner only looks in the program directory) with
// a message, and the dialog stays open on that field.
#pragma once

#include <QLineEdit>

#include "directory/entry_fields.h"
#include "session/user_questions.h"
#include "toolkit/korvane_dialog.h"

namespace korvane {

class EntryDialog final : public KorvaneDialog {
 public:
  // The control ids of the three edits.
  static constexpr int kNameId = 150;
  static constexpr int kPhoneId = 151;
  static constexpr int kScriptId = 152;
  // The message for a script name with a path (caption "Fehler", stop icon).
  static constexpr const char* kScriptPathError =
      "Script-Fehler: Der Skriptname darf keinen Pfad enthalten!";

  EntryDialog(const EntryFields& fields, UserQuestions& questions, QWidget* parent);

  // The texts as they are now (ANSI).
  EntryFields Fields() const;
  QLineEdit* NameEdit() const { return name_; }
  QLineEdit* PhoneEdit() const { return phone_; }
  QLineEdit* ScriptEdit() const { return script_; }

  void accept() override;

 private:
  QLineEdit* AddField(const char* label, int y, int id, const std::string& text);

  UserQuestions& questions_;
  QLineEdit* name_;
  QLineEdit* phone_;
  QLineEdit* script_;
};

}  // namespace korvane
