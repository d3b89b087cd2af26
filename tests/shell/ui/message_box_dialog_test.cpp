/*
 * Drives real message boxes through a Qt event loop and compares what they show and return with
 * the flag word they were built from. A test queues one action, then blocks in exec() until that
 * action ends the box, so the value exec() returns is the answer under test. Clicks, Return,
 * Escape and a signal ending all go through this same path. Tables of flags and expected answers
 * cover the variants, with a new box for each run.
 */
#include "shell/ui/message_box_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "session/user_questions.h"
#include "shell/ui/signal_ending.h"
#include "support/qt_app.h"

namespace korvane {
namespace {

class MessageBoxDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::TestApp(); }

  // Runs the box and lets `act` answer it once it is up.
  static int Run(MessageBoxDialog& box, std::function<void()> act) {
    // Queued before exec(), which blocks: the zero timer fires only once the box's own event loop
    // runs. An action that leaves the box open makes the test hang here.
    QTimer::singleShot(0, &box, std::move(act));
    return box.exec();
  }
};

TEST_F(MessageBoxDialogTest, ButtonsAndAnswersByFlags) {
  const struct {
    uint16_t flags;
    std::vector<QString> texts;
    std::vector<int16_t> results;
  } cases[] = {
      {MB_OK | MB_ICONHAND, {"OK"}, {IDOK}},
      {MB_OK | MB_ICONEXCLAMATION, {"OK"}, {IDOK}},
      {MB_OK | MB_ICONASTERISK, {"OK"}, {IDOK}},
      {MB_YESNOCANCEL | MB_ICONQUESTION, {"Ja", "Nein", "Abbrechen"}, {IDYES, IDNO, IDCANCEL}},
  };
  for (const auto& c : cases) {
    const auto choices = MessageBoxDialog::ButtonsFor(c.flags);
    // Stops the test on a mismatch, because the loop below indexes texts and results by the
    // position in choices.
    ASSERT_EQ(choices.size(), c.texts.size()) << c.flags;
    for (size_t i = 0; i < choices.size(); ++i) {
      EXPECT_EQ(choices[i].text, c.texts[i]);
      EXPECT_EQ(choices[i].result, c.results[i]);
      // Pressing the button ends the box with its answer.
      MessageBoxDialog box("Text", "Caption", c.flags);
      // Looked up by answer, not position, so the text check ties caption to result: for
      // MB_YESNOCANCEL, IDNO must find "Nein".
      QPushButton* button = box.Button(c.results[i]);
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->text(), c.texts[i]);
      EXPECT_EQ(Run(box, [button] { button->click(); }), c.results[i]);
    }
  }
}

TEST_F(MessageBoxDialogTest, ReturnAnswersTheFirstButtonOrTheSecondWhenAskedFor) {
  const struct {
    uint16_t flags;
    int16_t answer;
  } cases[] = {
      {MB_YESNO | MB_ICONQUESTION, IDYES},
      {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, IDNO},
      {MB_OK | MB_DEFBUTTON2, IDOK},  // a box of one button keeps it
  };
  for (const auto& c : cases) {
    MessageBoxDialog box("Text", "Caption", c.flags);
    // The key goes to the box itself rather than to a button, so the flags alone decide which
    // button answers.
    EXPECT_EQ(Run(box, [&box] { QTest::keyClick(&box, Qt::Key_Return); }), c.answer) << c.flags;
  }
}

TEST_F(MessageBoxDialogTest, CaptionTextAndIcon) {
  MessageBoxDialog box("Verbindung läuft!\rVor dem Verlassen unterbrechen.", "Achtung",
                       MB_OK | MB_ICONASTERISK);
  EXPECT_EQ(box.windowTitle(), "Achtung");
  auto* text = box.findChild<QLabel*>("text");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), "Verbindung läuft!\nVor dem Verlassen unterbrechen.");
  EXPECT_NE(box.findChild<QLabel*>("icon"), nullptr);

  // CR LF must become one line break, not two, and without an icon flag there is no icon label at
  // all.
  MessageBoxDialog plain("a\r\nb", "x", MB_OK);
  EXPECT_EQ(plain.findChild<QLabel*>("text")->text(), "a\nb");
  EXPECT_EQ(plain.findChild<QLabel*>("icon"), nullptr);
}

TEST_F(MessageBoxDialogTest, EscapeAnswersOkOrCancelButNeverYesNo) {
  MessageBoxDialog ok("t", "c", MB_OK | MB_ICONHAND);
  EXPECT_EQ(Run(ok, [&] { QTest::keyClick(&ok, Qt::Key_Escape); }), IDOK);

  MessageBoxDialog question("t", "c", MB_YESNOCANCEL | MB_ICONQUESTION);
  EXPECT_EQ(Run(question, [&] { QTest::keyClick(&question, Qt::Key_Escape); }), IDCANCEL);

  MessageBoxDialog yesNo("t", "c", 0x04);
  EXPECT_EQ(Run(yesNo,
                [&] {
                  QTest::keyClick(&yesNo, Qt::Key_Escape);
                  yesNo.close();  // the close box: also ignored
                  // Checked while exec() is still running: had Escape or close() ended the box, it
                  // would be hidden by now. The click that follows is what lets exec() return.
                  EXPECT_TRUE(yesNo.isVisible());
                  yesNo.Button(IDNO)->click();
                }),
            IDNO);
}

TEST_F(MessageBoxDialogTest, AnEndOnASignalClosesEveryBoxWithAnAnswerThatLetsItGoOn) {
  const struct {
    uint16_t flags;
    int answer;
  } cases[] = {
      {MB_OK | MB_ICONHAND, IDOK},
      {0x01, IDCANCEL},                          // OK, Cancel
      {MB_YESNO, IDNO},                          // nothing done on the user's behalf
      {MB_YESNOCANCEL | MB_ICONQUESTION, IDNO},  // "Skript verändert!": not saved, not refused
  };
  for (const auto& c : cases) {
    MessageBoxDialog box("t", "c", c.flags);
    // The answer is first asked for directly, then must also come out of exec(). For
    // MB_YESNOCANCEL it is IDNO, where Escape gives IDCANCEL.
    EXPECT_EQ(box.EndingAnswer(), c.answer) << c.flags;
    EXPECT_EQ(Run(box, [&] { SignalEnding::CloseForEnding(box); }), c.answer) << c.flags;
  }
}

}  // namespace
}  // namespace korvane
