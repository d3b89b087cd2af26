#include "shell/ui/file_choice_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "script/ui/script_editor_window.h"
#include "session/session_state.h"
#include "shell/ui/korvane_window.h"
#include "shell/ui/script_windows.h"
#include "support/comm_configuration_scope.h"
#include "support/manual_clock.h"
#include "support/qt_app.h"
#include "support/temp_directory.h"
#include "support/ui/next_dialog.h"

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
  EXPECT_EQ(dialog.FolderText()->toolTip().toStdString(), dir.Path());
  EXPECT_TRUE(
      dir.Path().ends_with(dialog.FolderText()->text().remove(QChar(0x2026)).toStdString()));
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

TEST_F(FileChoiceDialogTest, AMultipleChoiceTakesEveryPickedFile) {
  FileChoiceDialog dialog("*.*", nullptr, dir.Path(), true);
  ASSERT_EQ(Texts(dialog.FileList()), (QStringList{"a.log", "b.txt"}));
  QListWidget* list = dialog.FileList();
  list->setFocus();
  list->setCurrentRow(0);
  QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(dialog.NameEdit()->text(), "\"a.log\" \"b.txt\"");
  // Return in the list takes them all, not only the current one.
  list->itemActivated(list->currentItem());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.ChosenFiles(),
            (std::vector<std::string>{dir.Path() + "a.log", dir.Path() + "b.txt"}));

  // One picked file, or a typed name, is one file as ever.
  FileChoiceDialog one("*.*", nullptr, dir.Path(), true);
  one.FileList()->setCurrentRow(1);
  one.accept();
  EXPECT_EQ(one.ChosenFiles(), std::vector<std::string>{dir.Path() + "b.txt"});
}

// Every file dialog of the running program starts in the program folder, not in the folder
// the program was started from, and again there after the user went elsewhere: those of the
// main window's commands and those of the script editor.
TEST(ProgramFileDialogsTest, EveryFileDialogStartsInTheProgramFolder) {
  testing::TestApp();
  TempDirectory home;
  TempDirectory elsewhere;
  mkdir(elsewhere.File("sub").c_str(), 0700);
  const std::filesystem::path started = std::filesystem::current_path();
  std::filesystem::current_path(elsewhere.Path());
  testing::CommConfigurationScope ports;
  ports.SetPort(1, "modem");  // a port that opens, so the set-up asks nothing
  SessionState session;
  testing::ManualClock clock{5000, 1};
  KorvaneWindow::Links links{session, clock, {home.Path(), home.File("KORVANE.INI")}};
  links.editor = ScriptEditorFactory(home.Path());
  KorvaneWindow window(std::move(links));
  window.SetUp();

  std::vector<std::string> shown;
  // Records where the next file dialog started, goes elsewhere in it, and cancels it.
  auto answer = [&] {
    testing::AnswerNextDialog([&](QDialog& dialog) {
      auto* files = dynamic_cast<FileChoiceDialog*>(&dialog);
      if (files == nullptr) return;  // a message box
      shown.push_back(files->Folder());
      files->NameEdit()->setText(QString::fromStdString(elsewhere.File("sub/")));
      files->accept();
      dialog.reject();
    });
  };
  for (Command command : {Command::CaptureFile, Command::SendTextFile, Command::CaptureFile}) {
    answer();
    window.RunCommand(CommandId(command));
  }
  window.RunCommand(CommandId(Command::ScriptEditor));
  auto* editor = window.findChild<ScriptEditorWindow*>();
  ASSERT_NE(editor, nullptr);
  answer();
  editor->RunCommand(ScriptMenuCommand::Open);
  std::filesystem::current_path(started);
  EXPECT_EQ(shown, std::vector<std::string>(4, home.Path()));
}

}  // namespace
}  // namespace korvane
