// The keys typed into the terminal window while a sending job runs. Escape there stops the job
// as Escape in the main window does (the user may have clicked into the text after the file
// dialog), rather than going to the remote side. While a file transfer runs, no typed key
// reaches the line at all: the port carries the transfer's blocks, and a typed byte among them
// would damage the file.
#pragma once

#include <QObject>

#include "session/session_state.h"
#include "shell/main_window_state.h"

namespace korvane {

class SendingJobKeys final : public QObject {
 public:
  // Watches the key presses of `terminal`; the session and the state must outlive the filter.
  SendingJobKeys(QObject& terminal, const SessionState& session, MainWindowState& state);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const SessionState& session_;
  MainWindowState& state_;
};

}  // namespace korvane
