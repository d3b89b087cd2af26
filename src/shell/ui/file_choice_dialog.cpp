/*
 * Keeps a current folder and pattern, which change only when ShowListing() succeeds, and a name
 * field through which the choices pass. A single click in either list just writes text into that
 * field. accept() then reads the field against the current folder and pattern, and either shows
 * another listing or ends the dialog with full paths. Activating a file does both steps at once,
 * while activating a folder changes the listing directly. The constructor puts the mask through
 * the same interpretation to find the first listing.
 */
#include "shell/ui/file_choice_dialog.h"

#include <unistd.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "shell/file_choice.h"
#include "toolkit/shade.h"

namespace korvane {

namespace {

// The name field takes at most this many characters.
constexpr int kMaxNameLength = 79;

QString ToQt(const std::string& text) {
  return QString::fromStdString(text);
}

// Folder entries are shown in brackets, as "[..]" and "[name]".
QString FolderItemText(const std::string& name) {
  return ToQt("[" + name + "]");
}
// Takes exactly one character off each end, so "[..]" gives ".." and a folder "a[1]", shown as
// "[a[1]]", comes back whole.
std::string FolderItemName(const QListWidgetItem* item) {
  const QString text = item->text();
  return text.mid(1, text.size() - 2).toStdString();
}

std::string WorkingFolder() {
  char buffer[4096];
  // getcwd fails when the path does not fit the buffer or the folder has been removed; the root
  // stands in then.
  if (::getcwd(buffer, sizeof buffer) == nullptr) return "/";
  return NormalFolder(buffer);
}

}  // namespace

FileChoiceDialog::FileChoiceDialog(const std::string& mask, QWidget* parent,
                                   const std::string& folder, bool multiple)
    : KorvaneDialog(QStringLiteral("Dateiwahl"), 202, 130, parent),
      mask_(mask),
      multiple_(multiple) {
  setObjectName(QStringLiteral("Dateiwahl"));

  auto* nameLabel = Place(new QLabel(QStringLiteral("Datei&name:"), this), 6, 8, 38, 10);
  name_ = Place(new QLineEdit(this), 44, 7, 96, 12, 100);
  name_->setMaxLength(kMaxNameLength);
  nameLabel->setBuddy(name_);

  Place(new QLabel(QStringLiteral("Verzeichnis:"), this), 6, 24, 41, 10);
  folder_text_ = Place(new QLabel(this), 46, 24, 93, 10, 101);

  auto* filesLabel = Place(new QLabel(QStringLiteral("&Dateien:"), this), 6, 41, 64, 10);
  auto* foldersLabel = Place(new QLabel(QStringLiteral("&Verzeichnisse:"), this), 75, 41, 65, 10);
  files_ = Place(new QListWidget(this), 6, 52, 63, 72, 102);
  filesLabel->setBuddy(files_);
  folders_ = Place(new QListWidget(this), 74, 52, 65, 72, 103);
  foldersLabel->setBuddy(folders_);

  ok_ = AddOkButton(158, 21, 38, 25);
  AddCancelButton(158, 80, 36, 24);
  Place(new ShadeLine(this, ShadeLine::Direction::Vertical), 149, 0, 2, 132, 104);

  // textChanged is emitted for setText() too, so OK also follows what the list handlers write. A
  // field of blanks alone disables it.
  connect(name_, &QLineEdit::textChanged, this,
          [this](const QString& text) { ok_->setEnabled(!text.trimmed().isEmpty()); });
  if (multiple_) {
    // Several picked files stand in the field in quotes; one stands there as ever. The field
    // may hold more than one name then.
    files_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Lifts the limit of 79 set above. It would cut setText() as well, and a shortened list would
    // no longer equal QuotedNames() in accept().
    name_->setMaxLength(32767);
    connect(files_, &QListWidget::itemSelectionChanged, this, [this] {
      // With nothing picked neither branch runs, and the field keeps its text.
      const std::vector<std::string> picked = PickedNames();
      if (picked.size() > 1) name_->setText(QuotedNames(picked));
      if (picked.size() == 1) name_->setText(ToQt(picked.front()));
    });
  } else {
    connect(files_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { name_->setText(item->text()); });
  }
  // In a multiple choice this replaces any quoted list by the one name, so accept() goes on with
  // the activated file alone.
  connect(files_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    name_->setText(item->text());
    accept();
  });
  connect(folders_, &QListWidget::itemClicked, this, &FileChoiceDialog::OnFolderClicked);
  connect(folders_, &QListWidget::itemActivated, this, &FileChoiceDialog::OnFolderActivated);

  const std::string start = !folder.empty() ? NormalFolder(folder) : WorkingFolder();
  const TypedChoice initial = InterpretTypedName(mask_, start, mask_, mask_);
  const std::string startFolder = initial.folder.value_or(start);
  const std::string startPattern = initial.folder ? initial.pattern : std::string("*.*");
  if (!ShowListing(startFolder, startPattern)) ShowListing(WorkingFolder(), startPattern);
  // A mask without a pattern is a proposed file name.
  name_->setText(ToQt(initial.folder ? pattern_ : mask_));
  name_->setFocus();
}

// Asks for the listing before touching any member, so a failure leaves the folder, the pattern and
// both lists as they were.
bool FileChoiceDialog::ShowListing(const std::string& folder, const std::string& pattern) {
  const std::optional<FolderListing> listing = ListFolder(folder, pattern);
  if (!listing) {
    QApplication::beep();
    return false;
  }
  folder_ = folder;
  pattern_ = pattern;
  // A folder too long for its place shows its end, which names it; the tip holds all of it.
  folder_text_->setText(QFontMetrics(folder_text_->font())
                            .elidedText(ToQt(folder), Qt::ElideLeft, folder_text_->width()));
  folder_text_->setToolTip(ToQt(folder));
  files_->clear();
  for (const std::string& name : listing->files) files_->addItem(ToQt(name));
  folders_->clear();
  for (const std::string& name : listing->folders) folders_->addItem(FolderItemText(name));
  return true;
}

void FileChoiceDialog::OnFolderClicked(QListWidgetItem* item) {
  name_->setText(ToQt(FolderItemName(item) + "/" + pattern_));
}

void FileChoiceDialog::OnFolderActivated(QListWidgetItem* item) {
  // The name is appended directly, so folder_ has to end with its slash. ShowListing() clears the
  // list and thereby deletes `item`, which must not be used afterwards.
  if (ShowListing(NormalFolder(folder_ + FolderItemName(item)), pattern_)) {
    name_->setText(ToQt(pattern_));
  }
}

// Goes row by row to get the list's order whatever the order of the clicks. The selection handler
// and accept() thus build the same text from the same selection.
std::vector<std::string> FileChoiceDialog::PickedNames() const {
  std::vector<std::string> names;
  for (int row = 0; row < files_->count(); ++row) {
    if (files_->item(row)->isSelected()) names.push_back(files_->item(row)->text().toStdString());
  }
  return names;
}

// Puts names in quotes with one blank between them. accept() builds this text again to compare it,
// so both uses must share this one format.
QString FileChoiceDialog::QuotedNames(const std::vector<std::string>& names) {
  QString text;
  for (const std::string& name : names) {
    if (!text.isEmpty()) text += QLatin1Char(' ');
    text += QLatin1Char('"') + ToQt(name) + QLatin1Char('"');
  }
  return text;
}

void FileChoiceDialog::accept() {
  if (multiple_) {
    const std::vector<std::string> picked = PickedNames();
    // The selection counts only while the field still shows it unchanged. Once the user edits the
    // text, the typed words decide and the picked rows are passed over.
    if (picked.size() > 1 && name_->text() == QuotedNames(picked)) {
      chosen_files_.clear();
      for (const std::string& name : picked) chosen_files_.push_back(folder_ + name);
      chosen_ = chosen_files_.front();
      KorvaneDialog::accept();
      return;
    }
  }
  const TypedChoice choice =
      InterpretTypedName(name_->text().toStdString(), folder_, pattern_, mask_);
  // A folder or pattern leaves the dialog open on the new listing. If it cannot be listed, the
  // typed text stays in the field to be corrected.
  if (choice.folder) {
    if (ShowListing(*choice.folder, choice.pattern)) name_->setText(ToQt(pattern_));
    return;
  }
  if (!choice.file) return;
  chosen_ = choice.file;
  // Filled for a single file too, so that ChosenFiles() and ChosenFile() agree in either mode.
  chosen_files_ = {*choice.file};
  KorvaneDialog::accept();
}

}  // namespace korvane
