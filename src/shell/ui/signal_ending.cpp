/*
 * Turns a readable wake-up handle into an orderly end: the notifier calls OnWakeUp, which closes
 * the visible dialogs and then runs the action. The first wake-up also sets ending_ and installs
 * an application-wide event filter, which queues the closing of each dialog window shown later.
 */
#include "shell/ui/signal_ending.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <cstdio>

#include "shell/ending_signals.h"
#include "shell/ui/message_box_dialog.h"

namespace korvane {

SignalEnding::SignalEnding(const EndingSignals& endingSignals, std::function<void()> onSignal,
                           QObject* parent)
    : QObject(parent), signals_(endingSignals), on_signal_(std::move(onSignal)) {
  // Without a valid handle there is no notifier, so OnWakeUp never runs and Ending() stays false.
  if (signals_.WakeHandle() < 0) return;
  notifier_ = new QSocketNotifier(signals_.WakeHandle(), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { OnWakeUp(); });
}

SignalEnding::~SignalEnding() {
  if (ending_) QCoreApplication::instance()->removeEventFilter(this);
}

void SignalEnding::CloseForEnding(QDialog& dialog) {
  if (auto* box = qobject_cast<MessageBoxDialog*>(&dialog)) {
    std::fprintf(stderr, "korvane: %s: %s\n", box->windowTitle().toUtf8().constData(),
                 box->Text().toUtf8().constData());
    box->done(box->EndingAnswer());
  } else {
    dialog.reject();
  }
}

void SignalEnding::OnWakeUp() {
  // The notifier fires again as long as the handle is readable, so the wake-ups are taken first.
  signals_.TakeWakeUps();
  // A further signal closes dialogs and runs the action again, but the filter is installed once.
  if (!ending_) {
    ending_ = true;
    // A dialog that opens from now on is closed as soon as it shows.
    QCoreApplication::instance()->installEventFilter(this);
  }
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
      CloseForEnding(*dialog);
  }
  if (on_signal_) on_signal_();
}

bool SignalEnding::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) {
    if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow()) {
      // After the show, inside the dialog's own loop, so that loop ends with the answer.
      QPointer<QDialog> guarded(dialog);
      // The queued call is dropped if this object goes first; the QPointer is null if the dialog
      // does.
      QMetaObject::invokeMethod(
          this,
          [guarded] {
            if (guarded) CloseForEnding(*guarded);
          },
          Qt::QueuedConnection);
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace korvane
