// The script monitor offscreen: its place, size and caption without a system menu, the
// read-only list with the hand beside its first row, the pointer moved by the runner, and the
// notice of its destruction.
#include "script/ui/script_monitor_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <memory>

#include "pictures.h"
#include "script/ui/script_ui_test_support.h"
#include "script/ui/work_space_window.h"
#include "support/qt_app.h"
#include "support/recording_notices.h"

namespace korvane {
namespace {

using testing::Holds;
using testing::OnWhite;
using testing::RecordingNotices;
using testing::Shown;
using K = StatementKind;

// Builds a monitor over a script of three statements, drives it with PointAt(), mouse input and
// close(), and checks both the model behind its list and the pixels grabbed from it. SetUp()
// leaves the window exposed with the first statement in the first row, where each test starts. The
// fixture owns the script and the recorder of notices, and the monitor only refers to them, so
// both can still be read after it is gone.
class ScriptMonitorWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    script_.Append(std::make_unique<ScriptStatement>(K::WAITFOR, 0, "login:"));
    script_.Append(std::make_unique<ScriptStatement>(K::PUTSTR, 0, "gast"));
    script_.Append(std::make_unique<ScriptStatement>(K::DELAY, 2000));
    main_.show();
    monitor_ = std::make_unique<ScriptMonitorWindow>(&main_, script_, &notices_);
    monitor_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(monitor_.get()));
  }

  // The first row's statement picture as the list shows it.
  bool FirstRowShows(K kind) {
    WorkSpaceWindow* list = monitor_->ListWindow();
    // 39 is the list's OriginX() and 10 the top of the first row; the picture lies 2 pixels inside
    // the box, so it is compared at (41, 12).
    return Holds(Shown(*list), QPoint(39 + 2, 10 + 2), OnWhite(list->Icons().Of(kind)));
  }

  QApplication& app_ = testing::TestApp();  // before any widget
  QWidget main_;
  Script script_;
  RecordingNotices notices_;
  // Declared last so that it is destroyed first: its end sends a notice to notices_, and main_ as
  // its Qt parent would otherwise delete a window that this pointer also owns.
  std::unique_ptr<ScriptMonitorWindow> monitor_;
};

TEST_F(ScriptMonitorWindowTest, PlaceSizeCaptionAndTheListBesideTheHand) {
  EXPECT_EQ(monitor_->windowTitle(), "Skript");
  EXPECT_EQ(monitor_->pos(), QPoint(350, 100));
  EXPECT_EQ(monitor_->size(), QSize(220, 270));
  EXPECT_EQ(monitor_->parentWidget(), &main_);
  const Qt::WindowFlags flags = monitor_->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  EXPECT_FALSE(
      flags & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint));

  WorkSpaceWindow* list = monitor_->ListWindow();
  // 5 + 215 = 220, the full width of the window.
  EXPECT_EQ(list->geometry(), QRect(5, 5, 215, 262)) << "laid out to the right edge";
  EXPECT_EQ(list->List().OriginX(), 39);
  EXPECT_EQ(&list->List().CurrentScript(), &script_);
  EXPECT_EQ(list->List().RowsShown(list->height()), 3);
  const QImage shown = Shown(*list);
  EXPECT_TRUE(Holds(shown, QPoint(2, 13), OnWhite(pictures::Load("POINTTO"))));
  EXPECT_TRUE(FirstRowShows(K::WAITFOR));
}

TEST_F(ScriptMonitorWindowTest, PointingMovesTheStatementIntoTheFirstRowBesideTheHand) {
  monitor_->PointAt(1);
  EXPECT_TRUE(FirstRowShows(K::PUTSTR));
  monitor_->PointAt(2);
  WorkSpaceWindow* list = monitor_->ListWindow();
  EXPECT_EQ(list->List().RowsShown(list->height()), 1) << "the last statement alone";
  const QImage shown = Shown(*list);
  EXPECT_TRUE(FirstRowShows(K::DELAY));
  // Pixel (58, 60) lies between the box's bottom line at y 47 and the next row at y 70, where a
  // following statement would be joined on.
  EXPECT_EQ(shown.pixel(39 + 19, 10 + 50), 0xFFFFFFFF) << "no connector below the last";
  EXPECT_TRUE(Holds(shown, QPoint(2, 13), OnWhite(pictures::Load("POINTTO"))));
}

TEST_F(ScriptMonitorWindowTest, ClicksChangeNothingAndTheUserCannotCloseIt) {
  WorkSpaceWindow* list = monitor_->ListWindow();
  bool dialog = false;
  // A modal dialog would block the double click in its own event loop; the timer fires in that
  // loop and closes it, so a failure is reported instead of a hang. Without a dialog,
  // processEvents() below runs it while `dialog` still exists.
  QTimer::singleShot(0, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      dialog = true;
      modal->close();
    }
  });
  // (60, 30) is inside the first statement's box, where an editable list would select or open the
  // value.
  QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(60, 30));
  QTest::mouseDClick(list, Qt::LeftButton, {}, QPoint(60, 30));
  QCoreApplication::processEvents();
  EXPECT_FALSE(dialog);
  EXPECT_FALSE(list->List().HasSelection());
  EXPECT_EQ(script_.At(0).Text(), "login:");

  EXPECT_FALSE(monitor_->close());
  EXPECT_TRUE(monitor_->isVisible());
  EXPECT_TRUE(notices_.Entries().empty());
}

TEST_F(ScriptMonitorWindowTest, ItsEndIsSentToTheMainWindowAndLeavesTheScript) {
  monitor_.reset();
  EXPECT_EQ(notices_.Sent(), std::vector<Notice>{ScriptKilled{}});
  EXPECT_EQ(script_.Count(), 3);
  EXPECT_EQ(script_.At(1).Text(), "gast");
}

}  // namespace
}  // namespace korvane
