// The phone directory's dialogs offscreen: "Verzeichnis" and "Eintrag" with their controls and
// texts, the lines in order in a fixed-pitch font, the Insert and Delete keys, "Editieren",
// OK, Cancel, "Wählen" as the default button and the double-click, and the refused script
// name with a path.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "directory/ui/directory_dialog.h"
#include "directory/ui/entry_dialog.h"
#include "support/qt_app.h"
#include "support/scripted_questions.h"
#include "support/ui/next_dialog.h"

namespace korvane {
namespace {

using testing::AnswerNextDialog;
using testing::ScriptedQuestions;

// The names come from the directory itself and not from the list, so a name too long for its
// column is seen whole.
std::vector<std::string> Names(const DirectoryCollection& directory) {
  std::vector<std::string> names;
  for (int i = 0; i < directory.Count(); ++i) {
    const OwnedText& name = directory.At(i).Name();
    names.push_back(name ? *name : "-");
  }
  return names;
}

// toStdString gives UTF-8, while the dialogs hand texts back with one byte per character. The two
// agree here because the entries listed by these tests are plain ASCII.
std::vector<std::string> Shown(const DirectoryListBox& list) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(list.count()));
  for (int i = 0; i < list.count(); ++i) lines.push_back(list.item(i)->text().toStdString());
  return lines;
}

using Text = std::optional<std::string_view>;

// The expected lines come from LineText itself, so comparing with them checks which entry stands
// where, not how its columns are laid out.
std::string LineOf(Text name, Text phone, Text script) {
  return DirectoryEntry(name, phone, script).LineText();
}

// A directory of three entries, the last with a name too long for its column.
class DirectoryDialogTest : public ::testing::Test {
 protected:
  DirectoryDialogTest() {
    // Qt needs its application object before a widget is built. The dialogs are made in the test
    // bodies, which run after this constructor.
    testing::TestApp();
    directory_.Append(DirectoryEntry::Create("Box", "0301234", "LOGIN"));
    directory_.Append(DirectoryEntry::Create("Zweite", "222", std::nullopt));
    directory_.Append(DirectoryEntry::Create("Mailbox Hamburg-Nord", "0401234", "NORD"));
  }

  // Answers the next "Eintrag" with the three texts and OK.
  void AnswerEntry(const QString& name, const QString& phone, const QString& script) {
    // The callback runs later, when the dialog opens, so it captures copies of the texts. The cast
    // to a reference throws if some other dialog turns up. It has to be set up before the key
    // press or click that opens the dialog.
    AnswerNextDialog([=](QDialog& dialog) {
      auto& entry = dynamic_cast<EntryDialog&>(dialog);
      entry.NameEdit()->setText(name);
      entry.PhoneEdit()->setText(phone);
      entry.ScriptEdit()->setText(script);
    });
  }

  // The dialogs work on these members and are locals of the test bodies, so they are gone before
  // the members are destroyed.
  DirectoryCollection directory_;
  SessionState session_;
  ScriptedQuestions questions_;
};

TEST_F(DirectoryDialogTest, ControlsTextsAndTheLinesInOrder) {
  DirectoryDialog dialog(directory_, session_, questions_, nullptr);
  dialog.show();
  // The focus checked at the end of the test is settled only once the window is really shown.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_EQ(dialog.windowTitle(), "Verzeichnis");
  const auto* header = dialog.findChild<QLabel*>();
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->text(), "  Name                Telefonnummer         Skript");
  const struct {
    int id;
    const char* text;
  } buttons[] = {{1, "OK"}, {200, "Editieren"}, {201, "Wählen"}, {2, "Abbrechen"}};
  for (const auto& b : buttons) {
    // A control is found by its object name, which is its number written as text.
    auto* button = dialog.findChild<QPushButton*>(QString::number(b.id));
    ASSERT_NE(button, nullptr) << b.id;
    EXPECT_EQ(button->text(), QString::fromUtf8(b.text)) << b.id;
    // Exactly one button may be the default, or Return could do something other than dial.
    EXPECT_EQ(button->isDefault(), b.id == 201) << b.id;
  }
  ASSERT_NE(dialog.findChild<QWidget*>("141"), nullptr);
  ASSERT_EQ(dialog.findChild<DirectoryListBox*>("140"), dialog.List());

  // The columns of the lines line up: the script column starts at the same x whatever the
  // name and number before it.
  const QFontMetrics metrics(dialog.List()->font());
  // The script stands last in the line with nothing after it, so cutting off its length leaves the
  // part in front. For a script "NORD" the last four characters go, and the width of the rest is
  // the x where the script starts.
  const auto scriptColumnX = [&](const std::string& line, const std::string& script) {
    return metrics.horizontalAdvance(
        QString::fromStdString(line.substr(0, line.size() - script.size())));
  };
  // The second name is longer than its column. If it pushed the columns to the right, its x would
  // be larger than that of "Box".
  EXPECT_EQ(scriptColumnX(LineOf("Box", "1", "A"), "A"),
            scriptColumnX(LineOf("Mailbox Hamburg-Nord", "0401234", "NORD"), "NORD"));
  EXPECT_EQ(Shown(*dialog.List()),
            (std::vector<std::string>{LineOf("Box", "0301234", "LOGIN"),
                                      LineOf("Zweite", "222", std::nullopt),
                                      LineOf("Mailbox Hamburg-Nord", "0401234", "NORD")}));
  // The first line is selected as soon as the dialog opens, so the keys and buttons have a line to
  // work on without a click.
  EXPECT_EQ(dialog.List()->SelectedIndex(), 0);
  EXPECT_EQ(QApplication::focusWidget(), dialog.List());
}

TEST_F(DirectoryDialogTest, InsertKeyAddsInFrontOfTheSelectedLineOrAtTheTop) {
  DirectoryDialog dialog(directory_, session_, questions_, nullptr);
  // Row 1 is "Zweite". The new line takes its place at 1 and moves it down to 2.
  dialog.List()->setCurrentRow(1);
  AnswerNextDialog([](QDialog& entry) {
    // A new line starts with three empty fields.
    EXPECT_EQ(dynamic_cast<EntryDialog&>(entry).Fields(), EntryFields{});
    dynamic_cast<EntryDialog&>(entry).NameEdit()->setText("Neu");
  });
  // The key press returns only after the entry dialog has been answered, so the list can be
  // checked right away.
  QTest::keyClick(dialog.List(), Qt::Key_Insert);
  EXPECT_EQ(dialog.List()->item(1)->text().toStdString(),
            LineOf("Neu", std::nullopt, std::nullopt));
  EXPECT_EQ(dialog.List()->SelectedIndex(), 1);

  // Without a selection there is no line to insert in front of, so the new one goes to the top.
  dialog.List()->clearSelection();
  AnswerEntry("Oben", "1", "");
  QTest::keyClick(dialog.List(), Qt::Key_Insert);
  EXPECT_EQ(dialog.List()->item(0)->text().toStdString(), LineOf("Oben", "1", std::nullopt));

  // Cancelled: nothing is added.
  AnswerNextDialog([](QDialog& entry) { entry.reject(); });
  QTest::keyClick(dialog.List(), Qt::Key_Insert);
  // Three lines from the fixture and the two added above; the cancelled one does not count.
  EXPECT_EQ(dialog.List()->count(), 5);

  // Rebuilding also closes the dialog as accepted, as the result below shows.
  dialog.RebuildDirectory();
  EXPECT_EQ(Names(directory_),
            (std::vector<std::string>{"Oben", "Box", "Neu", "Zweite", "Mailbox Hamburg-Nord"}));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(DirectoryDialogTest, DeleteKeyRemovesTheSelectedLineWithoutAsking) {
  DirectoryDialog dialog(directory_, session_, questions_, nullptr);
  // Row 1 is "Zweite", so the first and the last entry remain.
  dialog.List()->setCurrentRow(1);
  QTest::keyClick(dialog.List(), Qt::Key_Delete);
  EXPECT_EQ(dialog.List()->count(), 2);
  EXPECT_TRUE(questions_.Messages().empty());
  // No line stays selected, so a second Delete removes nothing.
  EXPECT_EQ(dialog.List()->SelectedIndex(), -1);
  QTest::keyClick(dialog.List(), Qt::Key_Delete);
  EXPECT_EQ(dialog.List()->count(), 2);
  // The lost line reaches the directory only with this call; until then just the list has changed.
  dialog.RebuildDirectory();
  EXPECT_EQ(Names(directory_), (std::vector<std::string>{"Box", "Mailbox Hamburg-Nord"}));
}

TEST_F(DirectoryDialogTest, EditReplacesTheSelectedLineAndKeepsAnUntouchedLongEntry) {
  DirectoryDialog dialog(directory_, session_, questions_, nullptr);
  // Without a selection the button does nothing (no dialog opens).
  dialog.List()->clearSelection();
  // No answer is prepared before this call, because no entry dialog is expected to open.
  dialog.EditEntry(false);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  // The long entry opened and confirmed unchanged stays whole.
  dialog.List()->setCurrentRow(2);
  // The fields hold the name with all its 20 characters. They come from the entry behind the line,
  // since the line shows the name cut to its column.
  AnswerNextDialog([](QDialog& entry) {
    EXPECT_EQ(dynamic_cast<EntryDialog&>(entry).Fields(),
              (EntryFields{"Mailbox Hamburg-Nord", "0401234", "NORD"}));
  });
  QTest::mouseClick(dialog.EditButton(), Qt::LeftButton);

  dialog.List()->setCurrentRow(0);
  AnswerEntry("Box Neu", "0309999", "NEU");
  // The new entry takes the place of the old one: the count stays at 3 and the same row stays
  // selected, so a further edit would hit the same line.
  QTest::mouseClick(dialog.EditButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.List()->count(), 3);
  EXPECT_EQ(dialog.List()->item(0)->text().toStdString(), LineOf("Box Neu", "0309999", "NEU"));
  EXPECT_EQ(dialog.List()->SelectedIndex(), 0);

  // OK does what RebuildDirectory does in the tests above, so both edits are in the directory
  // afterwards.
  QTest::mouseClick(dialog.findChild<QPushButton*>("1"), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(Names(directory_),
            (std::vector<std::string>{"Box Neu", "Zweite", "Mailbox Hamburg-Nord"}));
  // The line shows the number as well, but this reads the stored entry.
  EXPECT_EQ(directory_.At(0).Phone(), OwnedText("0309999"));
  // Confirming the lines alone must not start a dial.
  EXPECT_FALSE(dialog.DialRequested());
}

TEST_F(DirectoryDialogTest, CancelAndEscapeLeaveTheDirectoryWhateverWasEdited) {
  // Both rounds share the fixture's directory. The second one can begin with three lines only
  // because cancelling the first left the directory alone.
  for (const bool escape : {false, true}) {
    DirectoryDialog dialog(directory_, session_, questions_, nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    while (dialog.List()->count() > 0) {
      // Delete leaves no line selected, so the row has to be set again for the next one; without
      // this the loop would never end.
      dialog.List()->setCurrentRow(0);
      QTest::keyClick(dialog.List(), Qt::Key_Delete);
    }
    if (escape) {
      QTest::keyClick(dialog.List(), Qt::Key_Escape);
    } else {
      QTest::mouseClick(dialog.findChild<QPushButton*>("2"), Qt::LeftButton);
    }
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(directory_.Count(), 3) << escape;
  }
}

TEST_F(DirectoryDialogTest, ReturnAndTheDoubleClickDialTheSelectedLineAndConfirmTheLines) {
  for (const bool doubleClick : {false, true}) {
    // Each round confirms a deletion, so it gets a directory and a session of its own.
    DirectoryCollection directory;
    directory.Append(DirectoryEntry::Create("Box", "0301234", "LOGIN"));
    // The number has 16 digits and must arrive whole, while the script name has 10 characters and
    // is cut to 8.
    directory.Append(DirectoryEntry::Create("Lang", "0123456789012345", "LANGERNAME"));
    SessionState session;
    DirectoryDialog dialog(directory, session, questions_, nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // A pending edit goes into the directory with the dial.
    dialog.List()->setCurrentRow(0);
    // This deletes "Box", so "Lang" moves up to row 0. It has to be selected anew because the
    // deletion cleared the selection.
    QTest::keyClick(dialog.List(), Qt::Key_Delete);
    dialog.List()->setCurrentRow(0);
    if (doubleClick) {
      // The mouse events go to the viewport, which is the widget that takes them in a Qt item
      // view, and visualItemRect gives its coordinates.
      const QRect row = dialog.List()->visualItemRect(dialog.List()->item(0));
      // As a pointer does it: a click, and the second press reported as a double-click.
      QTest::mouseClick(dialog.List()->viewport(), Qt::LeftButton, {}, row.center());
      QTest::mouseDClick(dialog.List()->viewport(), Qt::LeftButton, {}, row.center());
    } else {
      // Return pressed in the list dials the selected line, with the same outcome as the
      // double-click.
      QTest::keyClick(dialog.List(), Qt::Key_Return);
    }
    EXPECT_TRUE(dialog.DialRequested()) << doubleClick;
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(session.NumberToDial, "0123456789012345");
    EXPECT_EQ(session.ScriptToRun, "LANGERNA");
    // The dial also confirmed the lines, so the deleted "Box" is gone from the directory.
    EXPECT_EQ(Names(directory), std::vector<std::string>{"Lang"});
  }
}

TEST_F(DirectoryDialogTest, DialWithoutASelectionDoesNothingAndAnOverlongNumberIsRefused) {
  DirectoryDialog dialog(directory_, session_, questions_, nullptr);
  dialog.List()->clearSelection();
  dialog.DialEntry();
  EXPECT_FALSE(dialog.DialRequested());

  DirectoryCollection foreign;
  // 40 digits are one more than the 39 a dial takes.
  foreign.Append(DirectoryEntry::Create("Weit", std::string(40, '1'), "S"));
  DirectoryDialog refusing(foreign, session_, questions_, nullptr);
  // No row needs setting here, since a dialog opens with its first line selected.
  refusing.DialEntry();
  EXPECT_FALSE(refusing.DialRequested());
  // The session is new for each test, so an empty number means that the refused dial wrote
  // nothing.
  EXPECT_EQ(session_.NumberToDial, "");
  ASSERT_EQ(questions_.Messages().size(), 1u);
  EXPECT_EQ(questions_.Messages()[0],
            (ScriptedQuestions::Message{"Die Telefonnummer ist zu lang!", "Fehler",
                                        MB_OK | MB_ICONHAND, true}));
}

TEST(EntryDialogTest, ControlsLimitsAndKeys) {
  testing::TestApp();
  ScriptedQuestions questions;
  EntryDialog dialog({"Box", "0301234", "LOGIN"}, questions, nullptr);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_EQ(dialog.windowTitle(), "Eintrag");
  QStringList labels;
  // Qt lists children in the order they were created, so the labels are expected from top to
  // bottom as the dialog makes them.
  for (const QLabel* label : dialog.findChildren<QLabel*>()) labels << label->text();
  EXPECT_EQ(labels, (QStringList{"Name", "Telefonnummer", "Skript"}));
  const struct {
    int id;
    QLineEdit* edit;
    const char* text;
  } fields[] = {{150, dialog.NameEdit(), "Box"},
                {151, dialog.PhoneEdit(), "0301234"},
                {152, dialog.ScriptEdit(), "LOGIN"}};
  for (const auto& f : fields) {
    // Comparing the pointers proves that the accessor and the numbered control are the same edit.
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QString::number(f.id)), f.edit) << f.id;
    // A number typed here can have at most 39 characters, so it stays below the 40 at which a dial
    // is refused.
    EXPECT_EQ(f.edit->maxLength(), 39) << f.id;
    EXPECT_EQ(f.edit->text(), f.text) << f.id;
  }
  EXPECT_EQ(dialog.findChild<QPushButton*>("1")->text(), "OK");
  EXPECT_EQ(dialog.findChild<QPushButton*>("2")->text(), "Abbrechen");
  EXPECT_EQ(QApplication::focusWidget(), dialog.NameEdit());

  // The texts come back in the program's character set.
  dialog.NameEdit()->setText(QString::fromUtf8("Bürgernetz"));
  // The umlaut comes back as the single byte FC, not as the two bytes of UTF-8. The escape ends
  // before the "r", which is no hex digit.
  EXPECT_EQ(dialog.Fields().name, "B\xFCrgernetz");
  QTest::keyClick(dialog.NameEdit(), Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);

  EntryDialog cancelled({}, questions, nullptr);
  cancelled.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&cancelled));
  // Escape is sent to the edit that has the focus and must still close the dialog.
  QTest::keyClick(cancelled.NameEdit(), Qt::Key_Escape);
  EXPECT_EQ(cancelled.result(), QDialog::Rejected);
}

TEST(EntryDialogTest, AScriptNameWithAPathIsRefusedAndTheDialogStaysOpen) {
  testing::TestApp();
  ScriptedQuestions questions;
  EntryDialog dialog({"Box", "1", "../LOGIN"}, questions, nullptr);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // Return in any field acts as OK, and the script name is checked before the dialog may close.
  QTest::keyClick(dialog.NameEdit(), Qt::Key_Return);
  EXPECT_TRUE(dialog.isVisible());
  ASSERT_EQ(questions.Messages().size(), 1u);
  EXPECT_EQ(questions.Messages()[0],
            (ScriptedQuestions::Message{EntryDialog::kScriptPathError, "Fehler",
                                        MB_OK | MB_ICONHAND, true}));
  // The focus moves to the field at fault, so the user can correct it at once.
  EXPECT_EQ(QApplication::focusWidget(), dialog.ScriptEdit());
  dialog.ScriptEdit()->setText("LOGIN");
  // The refusal leaves no trace: with a plain name the same dialog now accepts.
  QTest::keyClick(dialog.ScriptEdit(), Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace korvane
