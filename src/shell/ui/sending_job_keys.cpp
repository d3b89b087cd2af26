/*
 * Filters the terminal's key presses: Escape ends a running sending job and is consumed, and
 * during a transfer the other key presses are consumed too.
 */
#include "shell/ui/sending_job_keys.h"

#include <QEvent>
#include <QKeyEvent>

namespace korvane {

SendingJobKeys::SendingJobKeys(QObject& terminal, const SessionState& session,
                               MainWindowState& state)
    : QObject(&terminal), session_(session), state_(state) {
  terminal.installEventFilter(this);
}

bool SendingJobKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  const bool escape = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
  // Tested before the transfer flag, which would otherwise swallow the Escape without stopping the
  // job.
  if (escape && SendingJobRunning(state_, session_)) {
    StopSendingJobs(state_);
    return true;
  }
  return session_.TransferActive;
}

}  // namespace korvane
