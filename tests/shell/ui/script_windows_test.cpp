// The script windows in the program's main window, offscreen: command 1 opens the real editor
// and greys its item until the editor goes; a login script is built in it with the keys, the
// palette and the value dialog, saved, reopened and edited; a script started by a dial shows
// in the real monitor with the hand at the statement that runs; both are windows owned by the
// main window, the editor inside its client area; and ending the program with an unsaved script
// asks, and leaves everything as it was unless the answer lets the script go.
#include "shell/ui/script_windows.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "script/script_file.h"
#include "script/script_runner.h"
#include "script/ui/script_editor_window.h"
#include "script/ui/script_monitor_window.h"
#include "script/ui/script_ui_test_support.h"
#include "script/ui/statement_window.h"
#include "script/ui/value_dialog.h"
#include "script/ui/work_space_window.h"
#include "session/session_state.h"
#include "shell/ui/korvane_window.h"
#include "support/comm_configuration_scope.h"
#include "support/manual_clock.h"
#include "support/qt_app.h"
#include "support/scripted_questions.h"
#include "support/temp_directory.h"
#include "support/ui/next_dialog.h"

namespace korvane {
namespace {

using testing::AnswerNextDialog;
using testing::Holds;
using testing::ManualClock;
using testing::OnWhite;
using testing::ProcessDeferredDeletes;
using testing::ScriptedQuestions;
using testing::Shown;
using testing::TempDirectory;
using K = StatementKind;

// The login script as the model builds it.
Script LoginScript() {
  Script script;
  script.Append(std::make_unique<ScriptStatement>(K::WAITFOR, 0, "login:"));
  script.Append(std::make_unique<ScriptStatement>(K::PUTSTR, 0, "gast"));
  script.Append(std::make_unique<ScriptStatement>(K::DELAY, 2000));
  script.Append(std::make_unique<ScriptStatement>(K::STARTLOG, 0, "sitzung.log"));
  script.Append(std::make_unique<ScriptStatement>(K::STOPLOG));
  return script;
}

class ScriptWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::TestApp();
    ports.SetPort(1, home.File("no-such-tty"));
    KorvaneWindow::Links links{session, clock, {home.Path(), home.File("KORVANE.INI")}, &questions};
    links.editor = ScriptEditorFactory(home.Path(), &questions);
    links.monitor = ScriptMonitorFactory();
    window = std::make_unique<KorvaneWindow>(std::move(links));
    window->SetUp();
    window->show();
    questions.Clear();  // the port's message
  }

  // Command 1 from the menu; the editor it opened.
  ScriptEditorWindow* OpenEditor() {
    window->Action(Command::ScriptEditor)->trigger();
    auto* editor = window->findChild<ScriptEditorWindow*>();
    if (editor != nullptr) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(editor));
    }
    return editor;
  }

  // Drags the kind's cell from the palette onto the row of the editor's list, as the mouse
  // does it.
  static void DropOnRow(ScriptEditorWindow& editor, K kind, int row) {
    QWindow* handle = editor.windowHandle();
    auto inWindow = [&](QWidget* w, QPoint p) { return editor.mapFromGlobal(w->mapToGlobal(p)); };
    QWidget* cells = editor.Palette()->Client();
    QTest::mousePress(handle, Qt::LeftButton, {},
                      inWindow(cells, StatementWindow::CellRect(kind).center()));
    const QPoint target = inWindow(editor.ListWindow(), QPoint(30, 30 + 60 * row));
    QTest::mouseMove(handle, target - QPoint(40, 0));
    QTest::mouseMove(handle, target);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, target);
  }

  // Double-clicks the row and types the value into the dialog.
  static void TypeValue(ScriptEditorWindow& editor, int row, const QString& value) {
    AnswerNextDialog([value](QDialog& dialog) {
      QLineEdit* edit = dynamic_cast<ValueDialog&>(dialog).Edit();
      edit->clear();
      QTest::keyClicks(edit, value);
    });
    QTest::mouseDClick(editor.ListWindow(), Qt::LeftButton, {}, QPoint(30, 30 + 60 * row));
  }

  testing::CommConfigurationScope ports;
  TempDirectory home;
  SessionState session;
  ScriptedQuestions questions;
  ManualClock clock{5000, 1};
  std::unique_ptr<KorvaneWindow> window;
};

TEST_F(ScriptWindowsTest, CommandOneOpensTheEditorAndGreysItsItemUntilTheEditorGoes) {
  QPointer<ScriptEditorWindow> editor = OpenEditor();
  ASSERT_FALSE(editor.isNull());
  EXPECT_EQ(editor->parentWidget(), window.get());
  EXPECT_EQ(editor->windowTitle(), "Skript-Editor");
  EXPECT_EQ(editor->size(), QSize(320, 350));
  EXPECT_FALSE(window->Action(Command::ScriptEditor)->isEnabled());

  editor->Action(ScriptMenuCommand::Exit)->trigger();  // untouched: no question
  ProcessDeferredDeletes();
  EXPECT_TRUE(editor.isNull());
  EXPECT_TRUE(window->Action(Command::ScriptEditor)->isEnabled());
  EXPECT_TRUE(questions.Messages().empty());
}

TEST_F(ScriptWindowsTest, ALoginScriptIsBuiltSavedReopenedAndEdited) {
  QPointer<ScriptEditorWindow> editor = OpenEditor();
  ASSERT_FALSE(editor.isNull());
  const struct {
    K kind;
    const char* value;
  } rows[] = {{K::WAITFOR, "login:"},
              {K::PUTSTR, "gast"},
              {K::DELAY, "2000"},
              {K::STARTLOG, "sitzung.log"},
              {K::STOPLOG, nullptr}};
  for (int i = 0; i < 5; ++i) QTest::keyClick(editor->ClientArea(), Qt::Key_Insert);
  ASSERT_EQ(editor->ListWindow()->List().RowsShown(editor->ListWindow()->height()), 5);
  for (int i = 0; i < 5; ++i) {
    DropOnRow(*editor, rows[i].kind, i);
    if (rows[i].value != nullptr) TypeValue(*editor, i, rows[i].value);
  }
  const std::string path = home.File("login.scr");
  questions.QueueFile(path);
  editor->Action(ScriptMenuCommand::SaveAs)->trigger();
  EXPECT_EQ(editor->windowTitle(), QString::fromStdString("Skript - [" + path + "]"));
  const Script model = LoginScript();
  ASSERT_TRUE(SaveScript(model, home.File("model.scr")));
  EXPECT_EQ(TempDirectory::ReadAll(path), TempDirectory::ReadAll(home.File("model.scr")));
  editor->close();  // saved: no question
  ProcessDeferredDeletes();
  ASSERT_TRUE(editor.isNull());
  EXPECT_TRUE(questions.Messages().empty());

  // Reopened: the PUTSTR's text is changed and saved into the same file.
  editor = OpenEditor();
  ASSERT_FALSE(editor.isNull());
  questions.QueueFile(path);
  editor->Action(ScriptMenuCommand::Open)->trigger();
  ASSERT_EQ(editor->ListWindow()->List().Count(), 5);
  TypeValue(*editor, 1, "gast2");
  questions.QueueAnswer(IDYES);  // "Skript verändert!": save
  editor->close();
  ProcessDeferredDeletes();
  EXPECT_TRUE(editor.isNull());
  ASSERT_EQ(questions.Messages().size(), 1u);
  std::unique_ptr<Script> saved = LoadScript(path);
  ASSERT_NE(saved, nullptr);
  ASSERT_EQ(saved->Count(), 5);
  EXPECT_EQ(saved->At(1).Text(), "gast2");
  EXPECT_EQ(saved->At(2).Value(), 2000);
  EXPECT_EQ(questions.FileMasks().size(), 2u) << "saved into its file without a dialog";
}

TEST_F(ScriptWindowsTest, ARunningScriptShowsInTheMonitorWithTheHandAtTheRunningStatement) {
  ASSERT_TRUE(SaveScript(LoginScript(), home.File("LOGIN.SCR")));
  session.ScriptToRun = "LOGIN";
  session.NumberToDial = "0301234";
  window->Send(DialNumber{});
  QPointer<QWidget> shown = window->Monitor().Window();
  auto* monitor = dynamic_cast<ScriptMonitorWindow*>(shown.data());
  ASSERT_NE(monitor, nullptr);
  EXPECT_EQ(monitor->windowTitle(), "Skript");
  EXPECT_EQ(monitor->pos(), QPoint(350, 100));
  EXPECT_EQ(monitor->size(), QSize(220, 270));
  WorkSpaceWindow* list = monitor->ListWindow();
  EXPECT_EQ(&list->List().CurrentScript(), session.ActiveScript);

  // The first row, beside the hand, shows the statement that runs.
  auto handAt = [&](K kind) {
    return Holds(Shown(*list), QPoint(39 + 2, 10 + 2), OnWhite(list->Icons().Of(kind)));
  };
  EXPECT_TRUE(handAt(K::WAITFOR));
  ScriptRunner& runner = *window->Runner();
  runner.RunScriptStep("Willkommen");
  EXPECT_TRUE(handAt(K::WAITFOR)) << "waiting for the prompt";
  runner.RunScriptStep("login:");
  runner.RunScriptStep("");
  EXPECT_TRUE(handAt(K::PUTSTR));
  runner.RunScriptStep("");
  EXPECT_TRUE(handAt(K::DELAY));
  clock.Advance(2001);  // the DELAY's time passes
  runner.RunScriptStep("");
  EXPECT_TRUE(handAt(K::STARTLOG));
  EXPECT_EQ(list->List().TopIndex(), 3);

  // The last statement is fetched: the monitor goes, the script stays the runner's.
  runner.RunScriptStep("");
  EXPECT_TRUE(shown.isNull());
  EXPECT_EQ(window->Monitor().Window(), nullptr);
  EXPECT_TRUE(session.ScriptDone);
  ASSERT_NE(session.ActiveScript, nullptr);
  EXPECT_EQ(session.ActiveScript->Count(), 5);
}

TEST_F(ScriptWindowsTest, TheWindowsGoWithTheMainWindowWithoutAQuestion) {
  QPointer<ScriptEditorWindow> editor = OpenEditor();
  ASSERT_FALSE(editor.isNull());
  QTest::keyClick(editor->ClientArea(), Qt::Key_Insert);  // unsaved
  ASSERT_TRUE(SaveScript(LoginScript(), home.File("LOGIN.SCR")));
  session.ScriptToRun = "LOGIN";
  window->Send(DialNumber{});
  QPointer<QWidget> monitor = window->Monitor().Window();
  ASSERT_FALSE(monitor.isNull());
  window.reset();
  EXPECT_TRUE(editor.isNull());
  EXPECT_TRUE(monitor.isNull());
  EXPECT_TRUE(questions.Messages().empty());
}

// Both script windows are windows of their own owned by the main window, so the window system
// keeps them above it and minimises them with it; the editor opens inside the main window's
// client area, below its menu bar.
TEST_F(ScriptWindowsTest, TheScriptWindowsAreOwnedByTheMainWindowAndTheEditorOpensInItsClientArea) {
  window->setGeometry(40, 30, 800, 600);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  QPointer<ScriptEditorWindow> editor = OpenEditor();
  ASSERT_FALSE(editor.isNull());
  ASSERT_NE(editor->windowHandle(), nullptr);
  EXPECT_EQ(editor->windowHandle()->transientParent(), window->windowHandle());
  const QRect client(window->ClientArea()->mapToGlobal(QPoint(0, 0)), window->ClientArea()->size());
  EXPECT_TRUE(client.contains(editor->frameGeometry().topLeft()))
      << editor->frameGeometry().x() << "," << editor->frameGeometry().y();

  ASSERT_TRUE(SaveScript(LoginScript(), home.File("LOGIN.SCR")));
  session.ScriptToRun = "LOGIN";
  window->Send(DialNumber{});
  QWidget* monitor = window->Monitor().Window();
  ASSERT_NE(monitor, nullptr);
  ASSERT_NE(monitor->windowHandle(), nullptr);
  EXPECT_EQ(monitor->windowHandle()->transientParent(), window->windowHandle());
}

// Ending the program while the editor holds an unsaved script: the editor's question comes
// while the main window is still shown. Cancel, or Yes followed by a save that did not happen,
// leaves the main window and the editor as they were; No ends both.
TEST_F(ScriptWindowsTest, EndingWithAnUnsavedScriptEndsOnlyWhenTheAnswerLetsItGo) {
  const struct {
    const char* name;
    int16_t answer;
    std::optional<std::string> file;  // Yes: the file dialog's answer
    bool ends;
  } cases[] = {
      {"Abbrechen", IDCANCEL, std::nullopt, false},
      {"Ja, the file dialog cancelled", IDYES, std::nullopt, false},
      {"Ja, the save failed", IDYES, home.File("no-such-folder/login.scr"), false},
      {"Nein", IDNO, std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QPointer<ScriptEditorWindow> editor = OpenEditor();
    ASSERT_FALSE(editor.isNull());
    QTest::keyClick(editor->ClientArea(), Qt::Key_Insert);  // unsaved
    questions.Clear();
    questions.QueueAnswer(c.answer);
    if (c.answer == IDYES) questions.QueueFile(c.file);
    QSignalSpy closed(window.get(), &KorvaneWindow::Closed);

    window->Action(Command::Exit)->trigger();
    ProcessDeferredDeletes();
    ASSERT_FALSE(questions.Messages().empty());
    EXPECT_EQ(questions.Messages().front().text, "Skript verändert!\rSpeichern?");
    EXPECT_EQ(closed.count(), c.ends ? 1 : 0);
    EXPECT_EQ(window->isVisible(), !c.ends);
    EXPECT_EQ(editor.isNull(), c.ends);
    if (!c.ends) {
      EXPECT_TRUE(editor->isVisible());
      delete editor.data();  // for the next case
      ProcessDeferredDeletes();
    }
  }
}

}  // namespace
}  // namespace korvane
