/*
 * Shows the directory as a list and lets the user edit, insert, delete or dial a line. Edits go to
 * a working copy held beside the list widget, and each change is made in the copy first and then
 * in the widget, so a row number is also the line's index. The real directory is written only on
 * confirming or dialling, just before the dialog is accepted; a cancelled dialog simply drops the
 * copy.
 */
#include "directory/ui/directory_dialog.h"

#include <QLabel>

#include "directory/dial_request.h"
#include "directory/entry_fields.h"
#include "directory/ui/entry_dialog.h"
#include "platform/charset.h"
#include "toolkit/sans_serif_font.h"
#include "toolkit/shade.h"

namespace korvane {

namespace {

// The dialog's table in dialog units: the header, the list, a line, the four buttons.
constexpr int kWidth = 280, kHeight = 170;
constexpr int kButtonY = 146, kButtonHeight = 20;
// The font of "Editieren" and "Wählen": the sans-serif face, 16 pixels high.
constexpr int kButtonFontHeight = 16;

QString FromAnsi(const std::string& text) {
  return QString::fromStdString(AnsiToUtf8(text));
}

}  // namespace

DirectoryDialog::DirectoryDialog(DirectoryCollection& directory, SessionState& session,
                                 UserQuestions& questions, QWidget* parent)
    : KorvaneDialog(QStringLiteral("Verzeichnis"), kWidth, kHeight, parent),
      directory_(directory),
      session_(session),
      questions_(questions),
      lines_(directory) {
  setObjectName(QStringLiteral("DIRECTORY"));
  Place(new QLabel(QString::fromUtf8(kHeader), this), 8, 5, 264, 10);
  // The list calls back into this dialog for its two keys, Insert opening an empty entry and
  // Delete removing the selected line.
  list_ =
      Place(new DirectoryListBox(this, {[this] { EditEntry(true); }, [this] { DeleteSelected(); }}),
            8, 17, 264, 120, kListId);
  Place(new ShadeLine(this, ShadeLine::Direction::Horizontal), 0, 141, kWidth, 2, kLineId);

  OkButton* ok = AddOkButton(12, kButtonY, 44, kButtonHeight);
  // OK must not go straight to accept, or the dialog could close without the lines being written
  // back. RebuildDirectory calls accept itself once that is done.
  disconnect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(ok, &QPushButton::clicked, this, [this] { RebuildDirectory(); });
  edit_ = Place(new QPushButton(QStringLiteral("Editieren"), this), 80, kButtonY, 56, kButtonHeight,
                kEditId);
  connect(edit_, &QPushButton::clicked, this, [this] { EditEntry(false); });
  dial_ = Place(new QPushButton(QString::fromUtf8("Wählen"), this), 148, kButtonY, 56,
                kButtonHeight, kDialId);
  connect(dial_, &QPushButton::clicked, this, [this] { DialEntry(); });
  AddCancelButton(224, kButtonY, 44, kButtonHeight);
  for (QPushButton* button : {edit_, dial_})
    button->setFont(SansSerifFontOfHeight(kButtonFontHeight));
  // The Enter key's default moves from OK to dialling.
  ok->setDefault(false);
  dial_->setDefault(true);

  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { DialEntry(); });

  // Set-up: the lines in order, the first one selected, the focus in the list.
  for (int i = 0; i < lines_.Count(); ++i) list_->addItem(FromAnsi(lines_.Text(i)));
  if (lines_.Count() > 0) list_->setCurrentRow(0);
  list_->setFocus();
}

// Brings the widget into step with a line already changed in lines_, so it must run after a
// successful Insert or Replace. The shown line becomes the selected one.
void DirectoryDialog::ShowLine(int index, bool inserted) {
  const QString text = FromAnsi(lines_.Text(index));
  if (inserted) {
    list_->insertItem(index, text);
  } else {
    list_->item(index)->setText(text);
  }
  list_->setCurrentRow(index);
}

void DirectoryDialog::EditEntry(bool newLine) {
  int index = list_->SelectedIndex();
  // Without a selection there is nothing to edit, but a new line can still go in at the top, which
  // also works for an empty list.
  if (index < 0) {
    if (!newLine) return;
    index = 0;
  }
  const EntryFields before = newLine ? EntryFields{} : FieldsOf(lines_.Entry(index));
  EntryDialog dialog(before, questions_, this);
  dialog.MoveTo(this, kEntryDialogX, kEntryDialogY);
  if (dialog.exec() != QDialog::Accepted) return;
  const EntryFields after = dialog.Fields();
  // Insert refuses when the directory is full; the widget is then left alone, so that rows and
  // lines keep matching.
  if (newLine) {
    if (lines_.Insert(index, EntryFromFields(after))) ShowLine(index, true);
  } else if (after != before) {
    // Texts left as they were keep the entry whole, also one with a text longer than a
    // field holds.
    if (lines_.Replace(index, EntryFromFields(after))) ShowLine(index, false);
  }
}

void DirectoryDialog::DeleteSelected() {
  const int index = list_->SelectedIndex();
  // The line is removed from the copy first; if that fails the row stays too.
  if (index < 0 || !lines_.Remove(index)) return;
  // takeItem hands the item over to the caller, so it has to be deleted here.
  delete list_->takeItem(index);
  // As after deleting from a plain list box: no line stays selected.
  list_->clearSelection();
}

void DirectoryDialog::RebuildDirectory() {
  // The directory must be complete before accept, because the caller goes on as soon as the dialog
  // ends.
  lines_.RebuildDirectory(directory_);
  accept();
}

void DirectoryDialog::DialEntry() {
  const int index = list_->SelectedIndex();
  if (index < 0) return;
  // The request is prepared before anything is written back: when the number is refused, the
  // directory is unchanged and the dialog stays open for correcting the line.
  if (!PrepareDial(lines_.Entry(index), session_)) {
    questions_.MessageBox(kNumberTooLong, "Fehler", MB_OK | MB_ICONHAND);
    return;
  }
  dial_requested_ = true;
  RebuildDirectory();
}

}  // namespace korvane
