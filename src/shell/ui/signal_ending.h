// The orderly end on SIGTERM, SIGINT and SIGHUP in the event loop: EndingSignals (shell/
// ending_signals.h) wakes it through its pipe, and the given action runs (saving the files and
// closing the main window without asking). From then on no dialog holds the end up: every
// dialog that is open, and any that opens later, is closed at once with the answer that lets
// the end go on (a message box with its ending answer, noted on stderr since nobody saw it;
// any other dialog as cancelled). The watchdog of EndingSignals covers an event loop that does
// not come back in time.
#pragma once

#include <QObject>
#include <functional>

class QDialog;
class QSocketNotifier;

namespace korvane {

class EndingSignals;

class SignalEnding final : public QObject {
 public:
  // Watches `endingSignals` (which must outlive this object); `onSignal` runs in the event loop,
  // once per wake-up, after the dialogs have been closed.
  SignalEnding(const EndingSignals& endingSignals, std::function<void()> onSignal,
               QObject* parent = nullptr);
  ~SignalEnding() override;

  // Whether an end has been asked for.
  bool Ending() const { return ending_; }

  // Closes the dialog as the end does: a message box with its ending answer, another dialog
  // as cancelled.
  static void CloseForEnding(QDialog& dialog);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnWakeUp();

  const EndingSignals& signals_;
  std::function<void()> on_signal_;
  QSocketNotifier* notifier_ = nullptr;
  bool ending_ = false;
};

}  // namespace korvane
