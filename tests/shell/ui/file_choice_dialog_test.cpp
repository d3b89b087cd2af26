#include "shell/ui/file_choice_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "support/qt_app.h"
#include "support/temp_directory.h"

namespace korvane {
namespace {

using testing::TempDirectory;

QStringList Texts(const QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

class FileChoiceDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::TestApp();
    TempDirectory::WriteAll(dir.File("a.log"), "x");
    TempDirectory::WriteAll(dir.File("b.txt"), "x");
    mkdir(dir.File("sub").c_str(), 0700);
    TempDirectory::WriteAll(dir.File("sub/c.log"), "x");
  }
  TempDirectory dir;
};

TEST_F(FileChoiceDialogTest, ListsTheMaskAndChoosesATypedName) {
  FileChoiceDialog dialog("*.LOG", nullptr, dir.Path());
  EXPECT_EQ(dialog.windowTitle(), "Dateiwahl");
  EXPECT_EQ(dialog.NameEdit()->text(), "*.LOG");
  EXPECT_EQ(dialog.FolderText()->text().toStdString(), dir.Path());
  EXPECT_EQ(Texts(dialog.FileList()), QStringList{"a.log"});
  EXPECT_EQ(Texts(dialog.FolderList()), (QStringList{"[..]", "[sub]"}));

  // OK needs a name.
  dialog.NameEdit()->clear();
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  dialog.NameEdit()->setText("capture");
  EXPECT_TRUE(dialog.OkButton()->isEnabled());
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.ChosenFile(), dir.Path() + "capture.log");
}

TEST_F(FileChoiceDialogTest, FoldersAndPatternsChangeTheListingInsteadOfClosing) {
  FileChoiceDialog dialog("*.LOG", nullptr, dir.Path());
  dialog.NameEdit()->setText("*.TXT");
  dialog.accept();
  EXPECT_FALSE(dialog.ChosenFile());
  EXPECT_EQ(Texts(dialog.FileList()), QStringList{"b.txt"});

  dialog.NameEdit()->setText("sub");
  dialog.accept();
  EXPECT_EQ(dialog.Folder(), dir.Path() + "sub/");
  EXPECT_EQ(Texts(dialog.FileList()), QStringList{});  // the pattern *.TXT stays

  // A folder that cannot be listed leaves the listing as it was.
  dialog.NameEdit()->setText("missing/");
  dialog.accept();
  EXPECT_EQ(dialog.Folder(), dir.Path() + "sub/");
  EXPECT_FALSE(dialog.ChosenFile());

  // A double click on "[..]" goes up.
  dialog.FolderList()->itemActivated(dialog.FolderList()->item(0));
  EXPECT_EQ(dialog.Folder(), dir.Path());
}

TEST_F(FileChoiceDialogTest, PickingAFileFromTheListChoosesIt) {
  FileChoiceDialog dialog("*.LOG", nullptr, dir.Path());
  QListWidgetItem* item = dialog.FileList()->item(0);
  dialog.FileList()->itemActivated(item);
  EXPECT_EQ(dialog.ChosenFile(), dir.Path() + "a.log");
}

}  // namespace
}  // namespace korvane
