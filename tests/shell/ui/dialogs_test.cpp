// The shell's dialogs offscreen: each control at its place from the dialog's table, the texts
// verbatim, the limits of the edits, OK and Cancel, Return and Escape.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <memory>

#include "shell/ui/about_dialog.h"
#include "shell/ui/dial_dialog.h"
#include "shell/ui/modem_dialog.h"
#include "support/qt_app.h"
#include "support/ui/table_place.h"
#include "toolkit/shade.h"

namespace korvane {
namespace {

// One row of a dialog's table. The id is looked up as the widget's object name in decimal, and x,
// y, w and h are in the dialog's own units, so they are not pixels until Units().Rect has
// converted them. With a null text the place is checked but no text is compared.
struct Control {
  int id;
  int x, y, w, h;
  const char* text = nullptr;  // the button's, label's or frame's text, when it has one
};

// ASSERT_NE leaves only this helper: after a missing control the later rows are not checked, but
// the calling test goes on with its next line.
void ExpectControls(const KorvaneDialog& dialog, std::initializer_list<Control> controls) {
  for (const Control& c : controls) {
    auto* widget = dialog.findChild<QWidget*>(QString::number(c.id));
    ASSERT_NE(widget, nullptr) << dialog.objectName().toStdString() << " " << c.id;
    testing::ExpectAtTablePlace(*widget, dialog.Units().Rect(c.x, c.y, c.w, c.h));
    if (c.text == nullptr) continue;
    // A ShadeFrame gives its text through Caption(). The other controls are read through Qt's
    // "text" property, so labels and buttons need no cast to their own type.
    const QString text = dynamic_cast<ShadeFrame*>(widget) != nullptr
                             ? static_cast<ShadeFrame*>(widget)->Caption()
                             : widget->property("text").toString();
    EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.id;
  }
}

// Shows the dialog, presses the key and gives the dialog's result.
int ResultOfKey(KorvaneDialog& dialog, Qt::Key key) {
  // The dialog is shown and not executed, so no nested event loop has to be left: keyClick handles
  // the key before it returns and the result can be read at once.
  dialog.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QTest::keyClick(&dialog, key);
  return dialog.result();
}

TEST(ModemDialogTest, TableTextsAndLimits) {
  testing::TestApp();
  // 79 characters are exactly the limit of the init edit, so InitString() below shows that a
  // string of full length comes back uncut.
  ModemDialog dialog(std::string(79, 'I'), "ATDP", nullptr);
  EXPECT_EQ(dialog.windowTitle(), "Modem");
  EXPECT_EQ(dialog.size(), dialog.Units().Size(142, 94));
  ExpectControls(dialog, {{1, 19, 67, 32, 20, "OK"},
                          {2, 90, 67, 32, 20, "Abbrechen"},
                          {103, 6, 5, 128, 18, "Init-String:"},
                          {250, 51, 8, 78, 12},
                          {105, 6, 32, 128, 18, "Wähl-Präfix:"},
                          {251, 51, 35, 78, 12},
                          {104, 0, 59, 142, 2}});
  EXPECT_EQ(dialog.InitEdit()->maxLength(), 79);
  EXPECT_EQ(dialog.PrefixEdit()->maxLength(), 9);
  EXPECT_EQ(dialog.InitString(), std::string(79, 'I'));
  // Twelve characters against a limit of nine: "ATDTä1234" stays and "567" is cut. The limit
  // counts characters, so the umlaut takes one place although it is two bytes in UTF-8.
  dialog.PrefixEdit()->setText(QString::fromUtf8("ATDTä1234567"));
  // The literal is split after \xE4 because a hex escape takes in every hex digit that follows it,
  // here the "1234".
  EXPECT_EQ(dialog.DialPrefix(),
            "ATDT\xE4"
            "1234");  // ANSI, nine characters
}

TEST(ModemDialogTest, ReturnIsOkAndEscapeIsCancel) {
  testing::TestApp();
  ModemDialog ok("ATZ", "ATDT", nullptr);
  EXPECT_EQ(ResultOfKey(ok, Qt::Key_Return), QDialog::Accepted);
  ModemDialog cancel("ATZ", "ATDT", nullptr);
  EXPECT_EQ(ResultOfKey(cancel, Qt::Key_Escape), QDialog::Rejected);
}

// A table place too narrow for "Abbrechen" beside its cross gives the button the width it
// needs about the place's centre, at the place's height; "OK", which fits, keeps its place. No
// text is shrunk: both buttons have the dialog's font.
TEST(ModemDialogTest, CancelGrowsAboutItsPlaceWhereItsTextDoesNotFit) {
  testing::TestApp();
  ModemDialog dialog("ATZ", "ATDT", nullptr);
  auto* ok = dialog.findChild<MarkedButton*>(QStringLiteral("1"));
  auto* cancel = dialog.findChild<MarkedButton*>(QStringLiteral("2"));
  ASSERT_NE(ok, nullptr);
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(ok->font(), dialog.font());
  EXPECT_EQ(cancel->font(), dialog.font());
  EXPECT_EQ(ok->geometry(), dialog.Units().Rect(19, 67, 32, 20));
  const QRect place = dialog.Units().Rect(90, 67, 32, 20);
  EXPECT_GT(cancel->width(), place.width());
  EXPECT_EQ(cancel->width(), cancel->ContentSize(MarkedButton::Arrangement::Beside).width());
  // One pixel of tolerance, because QRect::center() rounds to whole pixels and the button and its
  // place may differ in width by an odd number.
  EXPECT_LE(std::abs(cancel->geometry().center().x() - place.center().x()), 1);
  EXPECT_EQ(cancel->y(), place.y());
  EXPECT_EQ(cancel->height(), place.height());
  EXPECT_EQ(cancel->ArrangementFor(cancel->size()), MarkedButton::Arrangement::Beside);
}

TEST(DialDialogTest, TableTextsLimitAndNoCancelButton) {
  testing::TestApp();
  DialDialog dialog(nullptr);
  EXPECT_EQ(dialog.windowTitle(), "Wähle");
  EXPECT_EQ(dialog.size(), dialog.Units().Size(173, 40));
  ExpectControls(dialog, {{102, 8, 4, 100, 32, "Telefonnummer:"},
                          {350, 12, 19, 94, 12},
                          {1, 132, 10, 32, 20, "OK"},
                          {103, 120, 0, 2, 40}});
  // No control has the id that Cancel has in the modem dialog, yet Escape must still reject, as
  // the next dialog shows.
  EXPECT_EQ(dialog.findChild<QWidget*>("2"), nullptr);
  EXPECT_EQ(dialog.NumberEdit()->text(), "");
  EXPECT_EQ(dialog.NumberEdit()->maxLength(), 39) << "as long as a directory number";
  DialDialog escape(nullptr);
  EXPECT_EQ(ResultOfKey(escape, Qt::Key_Escape), QDialog::Rejected);
  DialDialog ok(nullptr);
  ok.NumberEdit()->setFocus();
  // Typed key by key, so the edit's limit applies as it does for a user: 44 characters are typed
  // and the last five, " fits", are dropped.
  QTest::keyClicks(ok.NumberEdit(), "mailbox.example.org:23456 and more than fits");
  EXPECT_EQ(ResultOfKey(ok, Qt::Key_Return), QDialog::Accepted);
  EXPECT_EQ(ok.Number(), "mailbox.example.org:23456 and more than");
}

TEST(AboutDialogTest, PictureCreditsAndOk) {
  testing::TestApp();
  AboutDialog dialog(nullptr);
  EXPECT_EQ(dialog.windowTitle(), "Info über Korvane");
  EXPECT_EQ(dialog.size(), dialog.Units().Size(138, 216));
  ExpectControls(dialog, {{102, 5, 2, 129, 142},
                          {234, 8, 5, 124, 138},
                          {101, 20, 150, 112, 26},
                          {104, 0, 183, 138, 2},
                          {1, 51, 188, 36, 25, "OK"}});
  auto* picture = dialog.findChild<PictureButton*>("234");
  ASSERT_NE(picture, nullptr);
  // The picture's size is in pixels and does not follow the dialog's units, unlike the button's
  // place in the table above.
  EXPECT_EQ(picture->Picture().size(), QSize(215, 219));
  // The version macro must expand to a string literal, since it is joined to "Korvane " by the
  // preprocessor's neighbouring literals.
  EXPECT_TRUE(dialog.Credits()->text().contains("Korvane " KORVANE_TEST_VERSION));
  EXPECT_EQ(ResultOfKey(dialog, Qt::Key_Return), QDialog::Accepted);
}

}  // namespace
}  // namespace korvane
