// The program's file dialog "Dateiwahl": every file choice (capture file, text upload, XMODEM
// send and receive, script open and save) goes through it. It lists the files of the current
// folder that match the mask and the folders beside them; a typed folder or pattern
// changes the listing, a typed or picked file name closes the dialog with the file's full
// path. With a multiple choice, several files picked in the list (Ctrl or Shift with a click)
// stand in the name field in quotes, "a.txt" "b.txt", and OK closes it with all of them.
#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/korvane_dialog.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace korvane {

class FileChoiceDialog : public KorvaneDialog {
  Q_OBJECT

 public:
  // `mask` is the initial mask ("*.LOG", "*.SCR", "*.*"); `folder` the folder to start in
  // (absolute, UTF-8), or empty for the working folder.
  explicit FileChoiceDialog(const std::string& mask, QWidget* parent = nullptr,
                            const std::string& folder = {}, bool multiple = false);

  // The chosen file's full path (UTF-8) after the dialog ended with OK (the first of several).
  const std::optional<std::string>& ChosenFile() const { return chosen_; }
  // Every chosen file's full path, in the list's order.
  const std::vector<std::string>& ChosenFiles() const { return chosen_files_; }
  // The folder shown last, where the next dialog may start.
  const std::string& Folder() const { return folder_; }
  const std::string& Pattern() const { return pattern_; }

  // Controls by their ids, for tests.
  QLineEdit* NameEdit() const { return name_; }         // 100
  QLabel* FolderText() const { return folder_text_; }   // 101
  QListWidget* FileList() const { return files_; }      // 102
  QListWidget* FolderList() const { return folders_; }  // 103
  QPushButton* OkButton() const { return ok_; }         // 1

  // OK: interprets the name field as the user typed it.
  void accept() override;

 private:
  // Shows `folder` with `pattern`; false (and a beep) when it cannot be listed.
  bool ShowListing(const std::string& folder, const std::string& pattern);
  void OnFolderClicked(QListWidgetItem* item);
  void OnFolderActivated(QListWidgetItem* item);
  // Multiple choice: the names picked in the list, and the name field's text for them.
  std::vector<std::string> PickedNames() const;
  static QString QuotedNames(const std::vector<std::string>& names);

  std::string mask_;
  std::string folder_;
  std::string pattern_;
  std::optional<std::string> chosen_;
  std::vector<std::string> chosen_files_;
  bool multiple_ = false;

  QLineEdit* name_ = nullptr;
  QLabel* folder_text_ = nullptr;
  QListWidget* files_ = nullptr;
  QListWidget* folders_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace korvane
