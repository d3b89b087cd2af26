#include "shell/ui/file_choice_dialog.h"

#include <unistd.h>

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "shell/file_choice.h"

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
std::string FolderItemName(const QListWidgetItem* item) {
  const QString text = item->text();
  return text.mid(1, text.size() - 2).toStdString();
}

std::string WorkingFolder() {
  char buffer[4096];
  if (::getcwd(buffer, sizeof buffer) == nullptr) return "/";
  return NormalFolder(buffer);
}

}  // namespace

FileChoiceDialog::FileChoiceDialog(const std::string& mask, QWidget* parent,
                                   const std::string& folder)
    : QDialog(parent), mask_(mask) {
  setWindowTitle(QStringLiteral("Dateiwahl"));
  setObjectName(QStringLiteral("Dateiwahl"));
  setModal(true);

  // Controls are placed in dialog units: x * average character width / 4, y * height / 8.
  const QFontMetrics metrics(font());
  const int unitX = std::max(1, metrics.averageCharWidth());
  const int unitY = std::max(1, metrics.height());
  const auto place = [&](QWidget* widget, int x, int y, int w, int h) {
    widget->setGeometry(x * unitX / 4, y * unitY / 8, w * unitX / 4, h * unitY / 8);
  };
  setFixedSize(202 * unitX / 4, 130 * unitY / 8);

  auto* nameLabel = new QLabel(QStringLiteral("Datei&name:"), this);
  place(nameLabel, 6, 8, 38, 10);
  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("100"));
  name_->setMaxLength(kMaxNameLength);
  place(name_, 44, 7, 96, 12);
  nameLabel->setBuddy(name_);

  place(new QLabel(QStringLiteral("Verzeichnis:"), this), 6, 24, 41, 10);
  folder_text_ = new QLabel(this);
  folder_text_->setObjectName(QStringLiteral("101"));
  place(folder_text_, 46, 24, 93, 10);

  auto* filesLabel = new QLabel(QStringLiteral("&Dateien:"), this);
  place(filesLabel, 6, 41, 64, 10);
  auto* foldersLabel = new QLabel(QStringLiteral("&Verzeichnisse:"), this);
  place(foldersLabel, 75, 41, 65, 10);
  files_ = new QListWidget(this);
  files_->setObjectName(QStringLiteral("102"));
  place(files_, 6, 52, 63, 72);
  filesLabel->setBuddy(files_);
  folders_ = new QListWidget(this);
  folders_->setObjectName(QStringLiteral("103"));
  place(folders_, 74, 52, 65, 72);
  foldersLabel->setBuddy(folders_);

  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName(QStringLiteral("1"));
  ok_->setDefault(true);
  place(ok_, 158, 21, 38, 25);
  auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
  cancel->setObjectName(QStringLiteral("2"));
  place(cancel, 158, 80, 36, 24);
  auto* line = new QFrame(this);
  line->setObjectName(QStringLiteral("104"));
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  place(line, 149, 0, 2, 132);

  connect(ok_, &QPushButton::clicked, this, &FileChoiceDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &FileChoiceDialog::reject);
  connect(name_, &QLineEdit::textChanged, this,
          [this](const QString& text) { ok_->setEnabled(!text.trimmed().isEmpty()); });
  connect(files_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { name_->setText(item->text()); });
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

bool FileChoiceDialog::ShowListing(const std::string& folder, const std::string& pattern) {
  const std::optional<FolderListing> listing = ListFolder(folder, pattern);
  if (!listing) {
    QApplication::beep();
    return false;
  }
  folder_ = folder;
  pattern_ = pattern;
  folder_text_->setText(ToQt(folder));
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
  if (ShowListing(NormalFolder(folder_ + FolderItemName(item)), pattern_)) {
    name_->setText(ToQt(pattern_));
  }
}

void FileChoiceDialog::accept() {
  const TypedChoice choice =
      InterpretTypedName(name_->text().toStdString(), folder_, pattern_, mask_);
  if (choice.folder) {
    if (ShowListing(*choice.folder, choice.pattern)) name_->setText(ToQt(pattern_));
    return;
  }
  if (!choice.file) return;
  chosen_ = choice.file;
  QDialog::accept();
}

}  // namespace korvane
