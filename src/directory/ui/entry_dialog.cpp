/*
 * Edits the three texts of one entry in line edits and gives them back as fields. Texts are
 * converted from ANSI when the edits are filled and back to ANSI when they are read, so callers
 * deal with ANSI only. Accepting is overridden to check the script name first; the caller should
 * read the fields after the dialog was accepted.
 */
#include "directory/ui/entry_dialog.h"

#include <QLabel>

#include "platform/charset.h"
#include "toolkit/shade.h"

namespace korvane {

namespace {

// The dialog's table in dialog units: the labels and their edits in three rows, a line, the
// two buttons.
constexpr int kWidth = 200, kHeight = 92;
constexpr int kLabelX = 8, kLabelWidth = 52;
constexpr int kEditX = 62, kEditWidth = 130, kEditHeight = 12;
// The rows start at y 6, 22 and 38; the last edit ends at 50, above the dividing line at 58.
constexpr int kFirstRowY = 6, kRowPitch = 16;
constexpr int kLineId = 153;

QString FromAnsi(const std::string& text) {
  return QString::fromStdString(AnsiToUtf8(text));
}

std::string ToAnsi(const QString& text) {
  return Utf8ToAnsi(text.toStdString());
}

}  // namespace

EntryDialog::EntryDialog(const EntryFields& fields, UserQuestions& questions, QWidget* parent)
    : KorvaneDialog(QStringLiteral("Eintrag"), kWidth, kHeight, parent), questions_(questions) {
  setObjectName(QStringLiteral("ENTRY"));
  name_ = AddField("Name", kFirstRowY, kNameId, fields.name);
  phone_ = AddField("Telefonnummer", kFirstRowY + kRowPitch, kPhoneId, fields.phone);
  script_ = AddField("Skript", kFirstRowY + 2 * kRowPitch, kScriptId, fields.script);
  Place(new ShadeLine(this, ShadeLine::Direction::Horizontal), 0, 58, kWidth, 2, kLineId);
  AddOkButton(40, 66, 32, 20);
  AddCancelButton(128, 66, 40, 20);
  name_->setFocus();
}

QLineEdit* EntryDialog::AddField(const char* label, int y, int id, const std::string& text) {
  auto* edit = new QLineEdit(this);
  // The label starts 2 units lower and is 2 units shorter than the edit, so both end at the same
  // height.
  auto* caption = Place(new QLabel(QString::fromUtf8(label), this), kLabelX, y + 2, kLabelWidth,
                        kEditHeight - 2);
  caption->setBuddy(edit);
  Place(edit, kEditX, y, kEditWidth, kEditHeight, id);
  // The limit is in characters of the edit's text and is set before the text, so it holds for the
  // initial text as well as for typing.
  edit->setMaxLength(static_cast<int>(EntryFields::kMaxText));
  edit->setText(FromAnsi(text));
  return edit;
}

EntryFields EntryDialog::Fields() const {
  // Read from the edits on each call, so the result follows the typing; nothing is cached.
  return {ToAnsi(name_->text()), ToAnsi(phone_->text()), ToAnsi(script_->text())};
}

void EntryDialog::accept() {
  // The check stands before the base class's accept, which is what closes the dialog; returning
  // early keeps it open with all three texts intact.
  if (ScriptNameHasPath(Fields().script)) {
    questions_.MessageBox(kScriptPathError, "Fehler", MB_OK | MB_ICONHAND);
    script_->setFocus();
    // With the whole name selected, the next typing replaces it.
    script_->selectAll();
    return;
  }
  KorvaneDialog::accept();
}

}  // namespace korvane
