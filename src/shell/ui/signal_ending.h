// Ends the program in an orderly way on SIGTERM, SIGINT and SIGHUP: the signal handler only
// writes a byte into a pipe; the event loop reads it and runs the given action (closing the
// main window without asking), so the settings, the phone directory and the capture file are
// saved and the port closed as at every other end.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace korvane {

class SignalEnding final : public QObject {
 public:
  // Installs the handlers; `onSignal` runs in the event loop, once per signal received.
  explicit SignalEnding(std::function<void()> onSignal, QObject* parent = nullptr);
  // Puts the previous handlers back.
  ~SignalEnding() override;

  // Whether the handlers are in place (false when the pipe could not be made).
  bool Installed() const { return installed_; }

 private:
  void OnReadable();

  std::function<void()> on_signal_;
  QSocketNotifier* notifier_ = nullptr;
  bool installed_ = false;
};

}  // namespace korvane
