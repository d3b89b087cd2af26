// The script editor's frame offscreen: its children at their places, the menu, the palette's
// cells and pictures, the keys, a drag from a palette cell onto a row with the real mouse
// route (press, moves, release), open and save through the menu, and the close check.
#include "script/ui/script_editor_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <memory>

#include "pictures.h"
#include "script/script_file.h"
#include "script/script_test_fixture.h"
#include "script/statement_value.h"
#include "script/ui/script_ui_test_support.h"
#include "script/ui/statement_space.h"
#include "script/ui/statement_window.h"
#include "script/ui/work_space_window.h"
#include "support/qt_app.h"
#include "support/scripted_questions.h"
#include "support/temp_directory.h"

namespace korvane {
namespace {

using testing::Holds;
using testing::OnWhite;
using testing::ProcessDeferredDeletes;
using testing::ScriptedQuestions;
using testing::Shown;
using testing::ShowsPicture;
using testing::TempDirectory;
using K = StatementKind;

// Gives each test a shown editor with a plain parent window and questions answered from a queue.
// Keys go straight to the client area, but drags go to the native window, so that Qt itself finds
// the receiving widget. The member order matters: the application must exist before any widget,
// and main_ and questions_ before the editor that uses them.
class ScriptEditorWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main_.resize(400, 300);
    main_.show();
    editor_ = new ScriptEditorWindow(&main_, &questions_);
    editor_->show();
    // Mouse events are sent through the window handle, so the window must be on screen before a
    // test starts.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor_));
    client_ = editor_->ClientArea();
    list_ = editor_->ListWindow();
  }
  // Deletes the editor while questions_ still exists; left to its parent main_, it would go only
  // after questions_ was destroyed. Once a test has closed the window, the QPointer is null and
  // the delete does nothing.
  void TearDown() override { delete editor_.data(); }

  WorkSpace& List() { return list_->List(); }
  void Key(Qt::Key key) { QTest::keyClick(client_, key); }

  // The mouse as the window system routes it: events go to the editor's window, which hands
  // them to the widget under the mouse or to the one that holds it.
  QPoint InWindow(QWidget* widget, QPoint at) const {
    // Going through global coordinates works for a widget at any depth, such as the cells inside
    // the palette inside the space.
    return editor_->mapFromGlobal(widget->mapToGlobal(at));
  }
  QWindow* Window() const { return editor_->windowHandle(); }

  // Drags the kind's palette cell over the given points of the client area and releases it on
  // the last one.
  void Drag(K kind, std::initializer_list<QPoint> clientPoints) {
    QWidget* cells = editor_->Palette()->Client();
    const QPoint start = InWindow(cells, StatementWindow::CellRect(kind).center());
    QTest::mousePress(Window(), Qt::LeftButton, {}, start);
    // The release needs a position too, so the last point is kept; with no points given, the
    // release falls on the cell itself.
    QPoint last = start;
    for (const QPoint& p : clientPoints) {
      last = InWindow(client_, p);
      QTest::mouseMove(Window(), last);
    }
    QTest::mouseRelease(Window(), Qt::LeftButton, {}, last);
  }

  QApplication& app_ = testing::TestApp();  // before any widget
  QWidget main_;
  ScriptedQuestions questions_;
  // Becomes null when the window is deleted, which the closing tests rely on.
  QPointer<ScriptEditorWindow> editor_;
  QWidget* client_ = nullptr;
  WorkSpaceWindow* list_ = nullptr;
  TempDirectory dir_;
};

TEST_F(ScriptEditorWindowTest, TheFrameAndItsChildrenAtTheirPlaces) {
  EXPECT_EQ(editor_->windowTitle(), "Skript-Editor");
  EXPECT_EQ(editor_->size(), QSize(320, 350));
  EXPECT_EQ(editor_->minimumSize(), editor_->maximumSize()) << "no sizing border";
  const Qt::WindowFlags flags = editor_->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
  EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(editor_->parentWidget(), &main_);

  const QList<QAction*> popups = editor_->menuBar()->actions();
  ASSERT_EQ(popups.size(), 1);
  EXPECT_EQ(popups[0]->text(), "&Skript");
  QStringList items;
  for (QAction* a : popups[0]->menu()->actions()) items << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(items, QStringList({"&Öffnen", "&Speichern", "Speichern &unter", "-", "&Beenden"}));

  // The client height is measured rather than fixed, so the places below are given relative to h.
  const int w = client_->width(), h = client_->height();
  EXPECT_EQ(w, 320);
  EXPECT_EQ(list_->geometry(), QRect(5, 5, 200, h - 8));
  QScrollBar* bar = editor_->ScrollBar();
  EXPECT_EQ(bar->objectName(), "102");
  EXPECT_EQ(bar->geometry(), QRect(208, 3, 20, 305));
  EXPECT_EQ(bar->orientation(), Qt::Vertical);
  EXPECT_EQ(bar->singleStep(), 1);
  EXPECT_EQ(bar->pageStep(), 10);
  EXPECT_EQ(bar->maximum(), 0) << "an empty script: nothing to scroll";
  // With w at 320 the space is 80 pixels wide, four more than the palette's 76.
  EXPECT_EQ(editor_->Space()->geometry(), QRect(235, 6, w - 240, h - 14));
  StatementWindow* palette = editor_->Palette();
  EXPECT_EQ(palette->parentWidget(), editor_->Space());
  EXPECT_EQ(palette->geometry(), QRect(0, 0, 76, 132));
  EXPECT_EQ(palette->windowTitle(), "Befehle");
  EXPECT_EQ(palette->minimumSize(), palette->maximumSize()) << "it cannot be resized";

  // The list's frame: a black line around it, white inside.
  const QImage shown = Shown(*client_);
  // The list starts at (5, 5): going outwards, pixel 4 is white, pixel 3 is the black line and
  // pixel 2 already has the workspace colour.
  EXPECT_EQ(shown.pixel(3, 3), 0xFF000000);
  // The list's last column is x = 204, so with one white pixel between them the right line is at
  // 206.
  EXPECT_EQ(shown.pixel(206, h - 3), 0xFF000000);
  EXPECT_EQ(shown.pixel(4, 4), 0xFFFFFFFF);
  EXPECT_EQ(shown.pixel(2, 2), QColor(0xC0, 0xC0, 0xC0).rgb()) << "the workspace colour";
}

TEST_F(ScriptEditorWindowTest, ThePaletteShowsTheSixCommandsUnderTheHand) {
  QWidget* cells = editor_->Palette()->Client();
  const QImage shown = Shown(*cells);
  const struct {
    K kind;
    int x, y;
  } expected[] = {{K::DELAY, 0, 0},     {K::WAITFOR, 0, 37},  {K::PUTSTR, 0, 74},
                  {K::STARTLOG, 37, 0}, {K::STOPLOG, 37, 37}, {K::EMPTY, 37, 74}};
  for (const auto& e : expected) {
    SCOPED_TRACE(StatementKindName(e.kind).data());
    // Cells are 38 pixels wide but only 37 apart, so neighbours share one border line. The picture
    // starts two pixels inside the cell.
    EXPECT_EQ(StatementWindow::CellRect(e.kind), QRect(e.x, e.y, 38, 38));
    const QPixmap picture = pictures::Load(StatementKindName(e.kind).data());
    EXPECT_TRUE(Holds(shown, QPoint(e.x + 2, e.y + 2), OnWhite(picture)));
    EXPECT_EQ(shown.pixel(e.x, e.y + 20), 0xFF000000) << "cell border";
  }
  EXPECT_EQ(cells->cursor().shape(), Qt::BitmapCursor);
  EXPECT_EQ(cells->cursor().hotSpot(), QPoint(pictures::kHandHotX, pictures::kHandHotY));
}

TEST_F(ScriptEditorWindowTest, ThePaletteMovesByItsCaptionInsideTheSpace) {
  QWidget* caption = editor_->Palette()->Caption();
  QTest::mousePress(Window(), Qt::LeftButton, {}, InWindow(caption, QPoint(30, 9)));
  // Two pixels right and 61 down: the space leaves the palette only four pixels of sideways play,
  // so the move is nearly vertical.
  QTest::mouseMove(Window(), InWindow(caption, QPoint(32, 70)));
  QTest::mouseRelease(Window(), Qt::LeftButton, {}, InWindow(caption, QPoint(32, 70)));
  const QRect moved = editor_->Palette()->geometry();
  EXPECT_EQ(moved.size(), QSize(76, 132));
  EXPECT_GT(moved.y(), 0);
  EXPECT_TRUE(editor_->Space()->rect().contains(moved)) << "it stays inside the space";
}

TEST_F(ScriptEditorWindowTest, InsertDeleteAndTheScrollKeys) {
  Key(Qt::Key_Insert);
  ASSERT_EQ(List().Count(), 1);
  // A statement added by the Insert key equals a default one, of kind EMPTY and without text.
  EXPECT_EQ(List().CurrentScript().At(0), ScriptStatement());

  // A press selects the row; Delete removes it.
  QTest::mouseClick(list_, Qt::LeftButton, {}, QPoint(30, 30));
  ASSERT_TRUE(List().HasSelection());
  Key(Qt::Key_Delete);
  EXPECT_EQ(List().Count(), 0);
  Key(Qt::Key_Delete);  // nothing selected: nothing happens

  for (int i = 0; i < 14; ++i) Key(Qt::Key_Insert);
  QScrollBar* bar = editor_->ScrollBar();
  // The last statement may be scrolled to the top, so the maximum is 14 - 1 and not the count less
  // the visible rows.
  EXPECT_EQ(bar->maximum(), 13);
  EXPECT_EQ(bar->value(), List().TopIndex());
  EXPECT_GT(List().TopIndex(), 0) << "the newest statement is in view";
  const struct {
    Qt::Key key;
    int top;
  } keys[] = {{Qt::Key_Home, 0}, {Qt::Key_Down, 1}, {Qt::Key_PageDown, 11},
              {Qt::Key_Up, 10},  {Qt::Key_End, 13}, {Qt::Key_PageUp, 3}};
  // The order of the table matters, since each key starts where the previous one left the list:
  // PageDown goes from 1 to 11, End jumps to 13, and PageUp goes from there to 3. The scroll bar
  // must follow every step.
  for (const auto& k : keys) {
    Key(k.key);
    EXPECT_EQ(List().TopIndex(), k.top) << k.key;
    EXPECT_EQ(bar->value(), k.top);
  }
  EXPECT_TRUE(client_->hasFocus());

  // Keys the list and the scroll bar leave alone change nothing.
  for (const Qt::Key key : {Qt::Key_A, Qt::Key_Alt, Qt::Key_Left, Qt::Key_Return}) Key(key);
  // Still the 3 that PageUp left above.
  EXPECT_EQ(List().TopIndex(), 3);
  EXPECT_EQ(List().Count(), 14);
}

TEST_F(ScriptEditorWindowTest, ADragFromThePaletteReplacesTheStatementItIsDroppedOn) {
  Key(Qt::Key_Insert);
  Key(Qt::Key_Insert);
  // The text gives the drop something to remove, to tell a replaced statement from one that merely
  // changed its kind.
  ASSERT_TRUE(ApplyValueEntry(List().CurrentScript().At(1), "alt"));
  // Selects row 0, so that the drop on row 1 can show that the selection does not move with it.
  QTest::mouseClick(list_, Qt::LeftButton, {}, QPoint(30, 30));
  QLabel* picture = editor_->DragPicture();

  // Over the palette and the list: the picture follows the mouse, centred on it.
  QWidget* cells = editor_->Palette()->Client();
  const QPoint start = InWindow(cells, StatementWindow::CellRect(K::PUTSTR).center());
  // Sent step by step instead of through Drag, because the state between press and release is
  // checked as well.
  QTest::mousePress(Window(), Qt::LeftButton, {}, start);
  EXPECT_TRUE(editor_->Dragging());
  EXPECT_FALSE(picture->isVisible()) << "nothing is drawn before the mouse moves";
  for (const QPoint p : {QPoint(260, 60), QPoint(150, 90), QPoint(30, 75)}) {
    QTest::mouseMove(Window(), InWindow(client_, p));
    EXPECT_TRUE(picture->isVisible());
    // The 32-pixel picture is centred on the mouse: at (150, 90) its corner lies at (134, 74).
    EXPECT_EQ(picture->geometry(), QRect(p - QPoint(16, 16), QSize(32, 32)));
    EXPECT_TRUE(ShowsPicture(Shown(*client_), p - QPoint(16, 16), pictures::Load("PUTSTR")));
  }
  // Released on row 1 (list point (30, 75) is client point (35, 80)): replaced, text and all.
  QTest::mouseMove(Window(), InWindow(list_, QPoint(30, 75)));
  QTest::mouseRelease(Window(), Qt::LeftButton, {}, InWindow(list_, QPoint(30, 75)));
  EXPECT_FALSE(editor_->Dragging());
  EXPECT_FALSE(picture->isVisible());
  // A grab left behind would keep sending mouse events to one widget after the drag is over.
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  ASSERT_EQ(List().Count(), 2);
  // Equal to a fresh PUTSTR, so neither the text "alt" nor a value was carried over.
  EXPECT_EQ(List().CurrentScript().At(1), ScriptStatement(K::PUTSTR));
  EXPECT_EQ(List().CurrentScript().At(0).Kind(), K::EMPTY);
  EXPECT_EQ(List().SelectedIndex(), 0) << "the selection stays";

  // Dropped beside the column, below the last row, on the palette: nothing changes, and what
  // was under the picture shows again.
  QTest::mouseClick(list_, Qt::LeftButton, {}, QPoint(30, 30));  // no blinking frame now
  // The second click on the selected row has cleared the selection. A frame that blinks could make
  // the two images compared below differ by chance.
  ASSERT_FALSE(List().HasSelection());
  const QImage before = Shown(*client_);
  for (const QPoint p : {QPoint(90, 40), QPoint(35, 140), QPoint(260, 60)}) {
    // Passing (150, 200) first makes the picture appear over the list, so the image comparison at
    // the end also shows that it was erased there.
    Drag(K::STOPLOG, {QPoint(150, 200), p});
    EXPECT_FALSE(picture->isVisible());
    EXPECT_EQ(List().CurrentScript().At(0).Kind(), K::EMPTY);
    EXPECT_EQ(List().CurrentScript().At(1).Kind(), K::PUTSTR);
  }
  EXPECT_EQ(Shown(*client_), before);
}

TEST_F(ScriptEditorWindowTest, OpenAndSaveThroughTheMenuNameTheFileInTheTitle) {
  Key(Qt::Key_Insert);
  // The list starts at client point (5, 5), so (35, 35) is list point (30, 30), which is on row 0.
  Drag(K::WAITFOR, {QPoint(35, 35)});
  ASSERT_EQ(List().CurrentScript().At(0).Kind(), K::WAITFOR);
  ASSERT_TRUE(ApplyValueEntry(List().CurrentScript().At(0), "login:"));
  // The script has no file name yet, so Save asks for one and takes this queued answer.
  questions_.QueueFile(dir_.File("login.scr"));
  editor_->Action(ScriptMenuCommand::Save)->trigger();
  EXPECT_EQ(questions_.FileMasks(), std::vector<std::string>{"*.SCR"});
  EXPECT_EQ(editor_->windowTitle(),
            QString::fromStdString("Skript - [" + dir_.File("login.scr") + "]"));
  // The bytes match a script built directly in memory, so neither the default statement nor the
  // drag left a trace in the file.
  EXPECT_EQ(dir_.ReadFile("login.scr"), testing::kLoginScript);

  // Another editor opens it: the list shows it, the scroll bar covers it.
  Script longer;
  for (int i = 0; i < 8; ++i) longer.Append(std::make_unique<ScriptStatement>(K::STOPLOG));
  ASSERT_TRUE(SaveScript(longer, dir_.File("lang.scr")));
  List().SetTopIndex(0);
  questions_.QueueFile(dir_.File("lang.scr"));
  editor_->Action(ScriptMenuCommand::Open)->trigger();
  EXPECT_EQ(List().Count(), 8);
  // Again the count less one, now for the 8 loaded statements.
  EXPECT_EQ(editor_->ScrollBar()->maximum(), 7);
  EXPECT_EQ(editor_->windowTitle(),
            QString::fromStdString("Skript - [" + dir_.File("lang.scr") + "]"));
}

TEST_F(ScriptEditorWindowTest, ClosingAsksAboutChangesAndTheWindowGoesOnlyWhenAgreed) {
  Key(Qt::Key_Insert);
  questions_.QueueAnswer(IDCANCEL);
  editor_->Action(ScriptMenuCommand::Exit)->trigger();
  // Runs the deletions that Qt has put off; without this, a window already due for deletion would
  // still look alive in the next check.
  ProcessDeferredDeletes();
  ASSERT_FALSE(editor_.isNull());
  EXPECT_TRUE(editor_->isVisible());
  ASSERT_EQ(questions_.Messages().size(), 1u);
  EXPECT_EQ(questions_.Messages()[0].text, "Skript verändert!\rSpeichern?");

  // Answering no lets the window go without saving, which is why the folder must still be empty at
  // the end.
  questions_.QueueAnswer(IDNO);
  editor_->close();  // the window system's close
  ProcessDeferredDeletes();
  EXPECT_TRUE(editor_.isNull());
  EXPECT_TRUE(dir_.Names().empty());
}

// No answer is queued here, because without a change the close check must not ask for one.
TEST_F(ScriptEditorWindowTest, AnUntouchedEditorClosesWithoutAQuestion) {
  editor_->close();
  ProcessDeferredDeletes();
  EXPECT_TRUE(editor_.isNull());
  EXPECT_TRUE(questions_.Messages().empty());
}

}  // namespace
}  // namespace korvane
