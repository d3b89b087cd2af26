/*
 * Carries a question from the calling thread to the windows' thread and blocks the caller until an
 * answer comes or the question is no longer wanted. Confirm, Tell and AskSecret each supply a
 * dialog maker to Run, which queues the work on the anchor object. Both sides share one Pending,
 * whose flags decide whether an answer still counts.
 */
#include "shell/ui/dialog_ssh_questions.h"

#include <QDialog>
#include <QMetaObject>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "session/user_questions.h"
#include "shell/ui/message_box_dialog.h"
#include "shell/ui/secret_dialog.h"

namespace korvane {

namespace {
constexpr std::chrono::milliseconds kAskEvery{100};
}  // namespace

// One question between the two threads.
struct DialogSshQuestions::Pending {
  // Guards done, abandoned, result and secret; `dialog` needs no lock, since one thread alone uses
  // it.
  std::mutex mutex;
  std::condition_variable answered;
  bool done = false;
  bool abandoned = false;  // the modem gave the question up; no answer is taken
  int result = 0;
  std::optional<SecretText> secret;
  QPointer<QDialog> dialog;  // the windows' thread only
};

// The anchor belongs to the thread that constructs it, which is what sends queued calls there.
DialogSshQuestions::DialogSshQuestions() : anchor_(std::make_unique<QObject>()) {}

DialogSshQuestions::~DialogSshQuestions() = default;

std::optional<int> DialogSshQuestions::Run(DialogMaker make, const StillWanted& stillWanted,
                                           std::optional<SecretText>* secret) {
  // Shared ownership, because the queued work can still run after Run has given up and returned.
  auto pending = std::make_shared<Pending>();
  auto show = [this, pending, make = std::move(make), wantsSecret = secret != nullptr] {
    {
      std::lock_guard lock(pending->mutex);
      // Given up while still queued: no dialog opens at all.
      if (pending->abandoned) return;
    }
    std::unique_ptr<QDialog> dialog = make(owner_.data());
    pending->dialog = dialog.get();
    const int result = dialog->exec();
    std::optional<SecretText> typed;
    // The cast holds because only AskSecret passes a place for a secret, and its maker builds a
    // SecretDialog.
    if (wantsSecret && result == QDialog::Accepted)
      typed = static_cast<SecretDialog*>(dialog.get())->TakeSecret();
    dialog.reset();
    std::lock_guard lock(pending->mutex);
    if (pending->abandoned) return;  // `typed` is wiped as it goes
    pending->result = result;
    pending->secret = std::move(typed);
    pending->done = true;
    pending->answered.notify_all();
  };
  // On the windows' own thread a queued call would wait for an event loop that this wait blocks,
  // so the dialog runs directly and `done` is set before the loop below.
  if (QThread::currentThread() == anchor_->thread()) {
    show();
  } else {
    QMetaObject::invokeMethod(anchor_.get(), std::move(show), Qt::QueuedConnection);
  }
  std::unique_lock lock(pending->mutex);
  while (!pending->done) {
    if (pending->answered.wait_for(lock, kAskEvery, [&] { return pending->done; })) break;
    // stillWanted runs without the lock, so an answer can arrive meanwhile; hence `done` is tested
    // again below, and such an answer wins.
    lock.unlock();
    const bool wanted = stillWanted();
    lock.lock();
    if (!wanted && !pending->done) {
      pending->abandoned = true;
      lock.unlock();
      // The dialog, shown or about to be, goes; the windows' thread answers nobody.
      QMetaObject::invokeMethod(
          anchor_.get(),
          [pending] {
            // Runs inside the dialog's own exec() loop and ends it; the pointer is null if no
            // dialog was shown or it has already gone.
            if (pending->dialog) pending->dialog->done(0);
          },
          Qt::QueuedConnection);
      return std::nullopt;
    }
  }
  if (secret != nullptr) *secret = std::move(pending->secret);
  return pending->result;
}

bool DialogSshQuestions::Confirm(const std::string& caption, const std::string& text,
                                 const StillWanted& stillWanted) {
  const auto answer = Run(
      [caption, text](QWidget* owner) {
        return std::make_unique<MessageBoxDialog>(
            QString::fromStdString(text), QString::fromStdString(caption),
            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, owner);
      },
      stillWanted, nullptr);
  // A question given up has no value and so compares unequal to IDYES: it counts as a no.
  return answer == IDYES;
}

void DialogSshQuestions::Tell(const std::string& caption, const std::string& text,
                              const StillWanted& stillWanted) {
  Run(
      [caption, text](QWidget* owner) {
        return std::make_unique<MessageBoxDialog>(QString::fromStdString(text),
                                                  QString::fromStdString(caption),
                                                  MB_OK | MB_ICONEXCLAMATION, owner);
      },
      stillWanted, nullptr);
}

std::optional<SecretText> DialogSshQuestions::AskSecret(const std::string& caption,
                                                        const std::string& prompt,
                                                        const StillWanted& stillWanted) {
  std::optional<SecretText> secret;
  Run(
      [caption, prompt](QWidget* owner) {
        return std::make_unique<SecretDialog>(QString::fromStdString(caption),
                                              QString::fromStdString(prompt), owner);
      },
      stillWanted, &secret);
  // Empty after a cancel as well as after a question given up; the caller can't tell them apart
  // here.
  return secret;
}

}  // namespace korvane
