// The SSH questions as the modem's thread asks them of the windows: the dialog comes up on the
// windows' thread, its answer goes back to the asking thread, and a dial given up takes the
// dialog away at once.
#include "shell/ui/dialog_ssh_questions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <string>

#include "session/user_questions.h"
#include "shell/ui/message_box_dialog.h"
#include "shell/ui/secret_dialog.h"
#include "support/qt_app.h"

namespace korvane {
namespace {

using Clock = std::chrono::steady_clock;

// Turns the event loop until `done` holds or ten seconds passed.
template <typename Done>
bool PumpUntil(Done done) {
  const auto until = Clock::now() + std::chrono::seconds(10);
  while (!done() && Clock::now() < until)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // Asked once more, so a condition that came true in the last turn before the deadline still
  // counts.
  return done();
}

template <typename Dialog>
Dialog* Shown() {
  // Null both when no modal window is up and when the one that is up is of another kind; with
  // QDialog it finds any modal dialog.
  return dynamic_cast<Dialog*>(QApplication::activeModalWidget());
}

template <typename T>
bool Ready(std::future<T>& future) {
  // A wait of zero only looks, so the calling thread stays free to run the event loop that the
  // dialog needs.
  return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Once a dialog of the kind is up (in its own event loop), `act` is done to it.
template <typename Dialog, typename Act>
void WhenShown(QObject& owner, Act act) {
  // The owner deletes a timer that never found its dialog, so it cannot fire into a later test.
  auto* timer = new QTimer(&owner);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
    if (Dialog* dialog = Shown<Dialog>()) {
      // Stopped before the act, which may run events itself, so that the act happens once. The
      // timer is deleted later because this code runs inside its own signal.
      timer->stop();
      timer->deleteLater();
      act(dialog);
    }
  });
  timer->start(10);
}

class DialogSshQuestionsTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::TestApp(); }

  QObject context_;
  DialogSshQuestions questions_;
  // Atomic because a test clears it on the windows' thread while the asking side may be reading it
  // through stillWanted_.
  std::atomic<bool> wanted_{true};
  StillWanted stillWanted_ = [this] { return wanted_.load(); };
};

TEST_F(DialogSshQuestionsTest, APasswordTypedHiddenReachesTheAskingThread) {
  // It must be a thread of its own: a deferred call would never become ready and would ask on the
  // windows' thread.
  auto asked = std::async(std::launch::async, [this] {
    auto secret = questions_.AskSecret("Anmeldung", "Kennwort für gast@host:", stillWanted_);
    // Copied to a string here, since the secret itself ends with this lambda.
    return secret ? std::optional<std::string>(secret->CString()) : std::nullopt;
  });
  WhenShown<SecretDialog>(context_, [](SecretDialog* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Anmeldung");
    EXPECT_EQ(dialog->findChild<QLabel*>("101")->text(), "Kennwort für gast@host:");
    EXPECT_EQ(dialog->SecretEdit()->echoMode(), QLineEdit::Password);
    QTest::keyClicks(dialog->SecretEdit(), "geh eim");
    QTest::keyClick(dialog->SecretEdit(), Qt::Key_Return);
  });
  // Waiting in get() right away would block the thread that has to show the dialog; once the
  // future is ready, get() returns at once.
  ASSERT_TRUE(PumpUntil([&] { return Ready(asked); }));
  EXPECT_EQ(asked.get(), "geh eim");
}

TEST_F(DialogSshQuestionsTest, TheAnswersOfTheQuestionAndItsCancel) {
  struct Case {
    int16_t button;
    bool confirmed;
  };
  for (const Case c : {Case{IDYES, true}, Case{IDNO, false}}) {
    auto asked = std::async(std::launch::async, [this] {
      return questions_.Confirm("Unbekannter Rechner", "Trauen?", stillWanted_);
    });
    WhenShown<MessageBoxDialog>(context_,
                                [&c](MessageBoxDialog* box) { box->Button(c.button)->click(); });
    ASSERT_TRUE(PumpUntil([&] { return Ready(asked); }));
    EXPECT_EQ(asked.get(), c.confirmed) << c.button;
  }
  auto cancelled = std::async(std::launch::async, [this] {
    return questions_.AskSecret("Anmeldung", "Kennwort:", stillWanted_).has_value();
  });
  WhenShown<SecretDialog>(context_, [](SecretDialog* dialog) {
    // Something is typed first, so the cancel has to discard a secret that is not empty.
    QTest::keyClicks(dialog->SecretEdit(), "x");
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  ASSERT_TRUE(PumpUntil([&] { return Ready(cancelled); }));
  EXPECT_FALSE(cancelled.get()) << "Abbrechen gives no secret";
}

TEST_F(DialogSshQuestionsTest, ADialGivenUpTakesTheDialogAway) {
  auto asked = std::async(std::launch::async, [this] {
    return questions_.AskSecret("Anmeldung", "Kennwort:", stillWanted_).has_value();
  });
  bool seen = false;
  // No key or button is used here: clearing the flag is all that ends the question.
  WhenShown<SecretDialog>(context_, [this, &seen](SecretDialog*) {
    seen = true;
    wanted_ = false;
  });
  ASSERT_TRUE(PumpUntil([&] { return Ready(asked); }));
  EXPECT_TRUE(seen);
  // Pumped for separately, as the answer may reach the asking thread before the dialog has gone.
  EXPECT_TRUE(PumpUntil([] { return Shown<QDialog>() == nullptr; })) << "the dialog went";
  EXPECT_FALSE(asked.get());
}

}  // namespace
}  // namespace korvane
