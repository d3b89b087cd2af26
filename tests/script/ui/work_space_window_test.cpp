// The statement list on the screen, offscreen: its rows as drawn (box with the kind's picture,
// connector, dotted link, value box and its text), the blinking selection, and the value
// dialog "Befehlswert" for a text and for a DELAY's duration.
#include "script/ui/work_space_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>

#include "pictures.h"
#include "script/statement_value.h"
#include "script/ui/script_ui_test_support.h"
#include "script/ui/value_dialog.h"
#include "support/qt_app.h"
#include "support/ui/next_dialog.h"
#include "support/ui/table_place.h"
#include "toolkit/shade.h"

namespace korvane {
namespace {

using testing::AnswerNextDialog;
using testing::Holds;
using testing::OnWhite;
using testing::Shown;
using testing::TypeText;
using K = StatementKind;

// Drives the list widget with real mouse and key events and checks three things against each
// other: the pixels it draws, the text it shows for a value, and the statements stored in its
// script. Fill() hands the widget a new script and At() reads it back, so an edit made in the
// dialog is seen in the model. Dialogs are modal, so each answer is arranged before the double
// click that opens one. Pixel positions follow from rows 60 apart, the first at y 10, with boxes
// from x 10 to 47.
constexpr QRgb kBlack = 0xFF000000;
// Shown() converts to Format_RGB32, whose pixels read back with alpha 0xFF, so both constants
// carry it too.
constexpr QRgb kWhite = 0xFFFFFFFF;

class WorkSpaceWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent_.resize(300, 400);
    // Owned by parent_ through Qt's parent link, hence the plain pointer. The Editor role lets the
    // tests select and edit.
    list_ = new WorkSpaceWindow(&parent_, WorkSpaceWindow::Role::Editor);
    list_->setGeometry(5, 5, 200, 300);
    parent_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent_));
  }

  // Puts the statements into the list's script.
  void Fill(std::initializer_list<ScriptStatement> statements) {
    auto script = std::make_unique<Script>();
    // An initializer list gives only const elements, so each statement is copied into an object
    // the script can own.
    for (const ScriptStatement& s : statements)
      script->Append(std::make_unique<ScriptStatement>(s));
    // Own() also returns to the first row and drops the selection. It acts on the model alone, so
    // the widget is told separately.
    list_->List().Own(std::move(script));
    list_->Invalidate();
  }

  ScriptStatement& At(int index) { return list_->List().CurrentScript().At(index); }

  QApplication& app_ = testing::TestApp();  // before any widget
  QWidget parent_;
  WorkSpaceWindow* list_ = nullptr;
};

TEST_F(WorkSpaceWindowTest, RowsAreDrawnWithTheirPartsAndTheLastHasNoConnector) {
  Fill({ScriptStatement(K::WAITFOR, 0, "login:"), ScriptStatement(K::DELAY, 2000),
        ScriptStatement(K::STOPLOG)});
  const QImage shown = Shown(*list_);
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    // Tops are 10, 70 and 130; a box is 38 pixels high and leaves 22 free before the next row.
    const int y = 10 + 60 * row;
    EXPECT_EQ(shown.pixel(10, y), kBlack) << "box border";
    EXPECT_EQ(shown.pixel(47, y + 37), kBlack) << "box border";
    EXPECT_EQ(shown.pixel(9, y), kWhite) << "outside the box";
    const K kind = At(row).Kind();
    EXPECT_TRUE(Holds(shown, QPoint(12, y + 2), OnWhite(list_->Icons().Of(kind))));
    // The dots stand at x 48, 50, ... 60, all on even columns; the last one falls on the left
    // border of the value box.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(shown.pixel(48 + 2 * i, y + 29), kBlack) << i;
    EXPECT_EQ(shown.pixel(49, y + 29), kWhite) << "between the link's dots";
    EXPECT_EQ(shown.pixel(60, y + 22), kBlack) << "value box";
    EXPECT_EQ(shown.pixel(181, y + 36), kBlack) << "value box";
    EXPECT_EQ(shown.pixel(182, y + 30), kWhite) << "right of the value box";
    // x 29 is 19 pixels into the box, and y + 50 is below its bottom line at y + 37, so only a
    // connector can be black here.
    EXPECT_EQ(shown.pixel(29, y + 50), row < 2 ? kBlack : kWhite) << "connector";
  }
  EXPECT_EQ(list_->ShownValue(At(1)), "2000 ms");
  EXPECT_EQ(list_->ShownValue(At(2)), "»Kein Wert«");
}

TEST_F(WorkSpaceWindowTest, AnEmptyScriptDrawsNothingAndALongTextIsCut) {
  const QImage empty = Shown(*list_);
  QImage white(empty.size(), QImage::Format_RGB32);
  white.fill(Qt::white);
  EXPECT_EQ(empty, white);

  const std::string longText(300, 'W');
  Fill({ScriptStatement(K::PUTSTR, 0, longText)});
  const QString cut = list_->ShownValue(At(0));
  // An empty string is a prefix of any text and would pass the checks below without showing
  // anything.
  ASSERT_FALSE(cut.isEmpty());
  EXPECT_LT(cut.size(), 300);
  // Being a pure prefix also rules out an ellipsis at the cut.
  EXPECT_TRUE(QString::fromStdString(longText).startsWith(cut));
  EXPECT_EQ(At(0).Text(), longText) << "the stored text is unchanged";
}

TEST_F(WorkSpaceWindowTest, TheSelectionFrameBlinksWhileAStatementIsSelected) {
  Fill({ScriptStatement(K::WAITFOR), ScriptStatement(K::PUTSTR)});
  // The second box covers y 70 to 107, so y 75 hits statement 1.
  QTest::mouseClick(list_, Qt::LeftButton, {}, QPoint(30, 75));
  ASSERT_EQ(list_->List().SelectedIndex(), 1);
  // The frame starts one pixel left of and above the box at (10, 70), which puts its left line in
  // column 9, white when no frame is drawn.
  EXPECT_EQ(list_->SelectionFrame(), QRect(9, 69, 39, 39));
  EXPECT_TRUE(list_->Blinking());

  // Shown and gone in turns; shown, its left line has black dots on the white ground.
  auto leftLineHasBlack = [&] {
    const QImage shown = Shown(*list_);
    for (int y = 69; y < 108; ++y)
      if (shown.pixel(9, y) == kBlack) return true;
    return false;
  };
  bool sawShown = false, sawGone = false;
  // The blink timer need not be in step with this loop, so it samples up to ten times and stops
  // once both phases were seen. No event loop runs between FrameShown() and the grab, so the two
  // belong to the same phase; the timer advances in qWait().
  for (int i = 0; i < 10 && !(sawShown && sawGone); ++i) {
    const bool frame = list_->FrameShown();
    EXPECT_EQ(leftLineHasBlack(), frame);
    (frame ? sawShown : sawGone) = true;
    QTest::qWait(WorkSpaceWindow::kBlinkMilliseconds);
  }
  EXPECT_TRUE(sawShown && sawGone);

  QTest::mouseClick(list_, Qt::LeftButton, {}, QPoint(30, 15));  // only deselects
  EXPECT_FALSE(list_->List().HasSelection());
  EXPECT_FALSE(list_->Blinking());
  EXPECT_FALSE(leftLineHasBlack());
}

TEST_F(WorkSpaceWindowTest, TheValueDialogEditsATextUpTo39Characters) {
  Fill({ScriptStatement(K::WAITFOR, 0, std::string(50, 'x'))});
  // Gives the check after the dialog a selection to lose.
  QTest::mouseClick(list_, Qt::LeftButton, {}, QPoint(30, 30));  // selected first
  AnswerNextDialog([](QDialog& d) {
    auto& dialog = dynamic_cast<ValueDialog&>(d);
    EXPECT_EQ(dialog.objectName(), "VALUE");
    EXPECT_EQ(dialog.windowTitle(), "Befehlswert");
    EXPECT_EQ(dialog.size(), dialog.Units().Size(156, 60));
    // Positions and sizes are in dialog units, which Units() turns into pixels; each control is
    // found by its id as object name.
    const struct {
      int id, x, y, w, h;
    } controls[] = {{102, 10, 7, 136, 18},
                    {5000, 34, 10, 108, 12},
                    {1, 22, 37, 32, 20},
                    {2, 98, 37, 32, 20},
                    {103, 0, 31, 156, 2}};
    for (const auto& c : controls) {
      auto* widget = dialog.findChild<QWidget*>(QString::number(c.id));
      ASSERT_NE(widget, nullptr) << c.id;
      testing::ExpectAtTablePlace(*widget, dialog.Units().Rect(c.x, c.y, c.w, c.h));
    }
    EXPECT_EQ(dialog.findChild<ShadeFrame*>("102")->Caption(), "Wert:");
    EXPECT_EQ(dialog.Edit()->text(), QString(39, 'x'));
    EXPECT_EQ(dialog.Edit()->maxLength(), 39);
    dialog.Edit()->clear();
    // Only the Ω is refused, so the spaces on both sides of it remain and the result has two in a
    // row.
    TypeText(dialog.Edit(), QString::fromUtf8("Kennwort für Ω Gäste:"));
    EXPECT_EQ(dialog.Edit()->text(), QString::fromUtf8("Kennwort für  Gäste:"))
        << "a character the program cannot keep is not taken";
  });
  QTest::mouseDClick(list_, Qt::LeftButton, {}, QPoint(30, 30));
  EXPECT_FALSE(list_->List().HasSelection());
  // The stored text has one byte per character: ü is 0xFC and ä is 0xE4, not their UTF-8 pairs.
  EXPECT_EQ(At(0).Text(), "Kennwort f\xFCr  G\xE4ste:");

  // Cancel keeps the text; OK on an empty entry leaves no text.
  AnswerNextDialog([](QDialog& dialog) {
    // Cleared before the cancel, so an entry written back by mistake would show as a lost text.
    dynamic_cast<ValueDialog&>(dialog).Edit()->clear();
    dialog.reject();
  });
  QTest::mouseDClick(list_, Qt::LeftButton, {}, QPoint(30, 30));
  EXPECT_EQ(At(0).Text(), "Kennwort f\xFCr  G\xE4ste:");
  // A handler that returns without closing the dialog ends in OK; cancelling takes an explicit
  // reject().
  AnswerNextDialog([](QDialog& dialog) { dynamic_cast<ValueDialog&>(dialog).Edit()->clear(); });
  QTest::mouseDClick(list_, Qt::LeftButton, {}, QPoint(30, 30));
  // No text is nullopt, distinct from an empty string, and is shown as the placeholder.
  EXPECT_EQ(At(0).Text(), std::nullopt);
  EXPECT_EQ(list_->ShownValue(At(0)), "»Kein Wert«");
}

TEST_F(WorkSpaceWindowTest, TheValueDialogOfADelayTakesMillisecondsOnly) {
  Fill({ScriptStatement(K::DELAY)});
  AnswerNextDialog([](QDialog& d) {
    auto& dialog = dynamic_cast<ValueDialog&>(d);
    QLineEdit* edit = dialog.Edit();
    auto* ok = dialog.findChild<QPushButton*>("1");
    EXPECT_EQ(edit->text(), "0");
    EXPECT_EQ(edit->maxLength(), 5);
    ASSERT_NE(dialog.findChild<QLabel*>(), nullptr);
    EXPECT_EQ(dialog.findChild<QLabel*>()->text(), "ms");
    edit->clear();
    EXPECT_FALSE(ok->isEnabled()) << "no duration";
    // The x and the minus sign are refused, leaving 7, 0, 0, 0, 0: five digits fit the entry's
    // length, yet 70000 exceeds the largest duration, so the length limit alone is not enough.
    QTest::keyClicks(edit, "7x0-000");
    EXPECT_EQ(edit->text(), "70000");
    EXPECT_FALSE(ok->isEnabled()) << "beyond 65535";
    // Return must not get round the disabled OK button.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible()) << "Return does not take it";
    edit->setText("2000");
    EXPECT_TRUE(ok->isEnabled());
  });
  QTest::mouseDClick(list_, Qt::LeftButton, {}, QPoint(30, 30));
  EXPECT_EQ(At(0).Value(), 2000);
  EXPECT_EQ(list_->ShownValue(At(0)), "2000 ms");
}

TEST_F(WorkSpaceWindowTest, ADoubleClickBesideTheStatementsOpensNothing) {
  Fill({ScriptStatement(K::WAITFOR, 0, "login:")});
  bool opened = false;
  // Closes a dialog opened by mistake from within its own event loop, which would otherwise never
  // return to the test.
  QTimer::singleShot(0, [&] {
    if (QApplication::activeModalWidget() != nullptr) {
      opened = true;
      QApplication::activeModalWidget()->close();
    }
  });
  // x 100 is right of the box, which ends at 47; (30, 100) would be in a second box, but the
  // script has one statement.
  QTest::mouseDClick(list_, Qt::LeftButton, {}, QPoint(100, 30));
  QTest::mouseDClick(list_, Qt::LeftButton, {}, QPoint(30, 100));
  QCoreApplication::processEvents();
  EXPECT_FALSE(opened);
  EXPECT_EQ(At(0).Text(), "login:");
}

}  // namespace
}  // namespace korvane
