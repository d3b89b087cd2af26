// The modem status lines above the indicator column: "CD", "DSR", "CTS" and "RI" one below the
// other, black while the line is on and grey while it is off, read from the session's port a
// few times a second while it is open and usable. Nothing is shown for a device without such
// lines, or without a port, and nothing is read on a timer then: a pseudo-terminal or the
// built-in modem costs no wake-ups.
#pragma once

#include <QTimer>
#include <QWidget>
#include <vector>

#include "session/session_state.h"
#include "shell/main_layout.h"
#include "shell/modem_lines.h"

namespace korvane {

class ModemLinesIndicator final : public QWidget {
 public:
  // How often the lines are read.
  static constexpr int kReadMilliseconds = 200;

  // The session must outlive the indicator.
  ModemLinesIndicator(const SessionState& session, QWidget* parent);

  // Places the indicator for a client area of the given layout.
  void Place(const MainLayout& layout);

  // Looks again when the session's port has changed (opened, reopened, failed, closed) since
  // the last look; the window calls it after each command and notice.
  void FollowPort();
  // Reads the lines now and redraws when they changed; reads them again a few times a second
  // while the device has them.
  void Refresh();
  // The lines as they are drawn now.
  const std::vector<ModemLine>& Lines() const { return lines_; }
  // Whether the lines are being read a few times a second.
  bool Reading() const { return timer_.isActive(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const SessionState& session_;
  std::vector<ModemLine> lines_;
  QTimer timer_;
  // The port as the last look found it.
  int16_t comm_id_ = -1;
  uint32_t openings_ = 0;
  bool usable_ = false;
  bool looked_ = false;
};

}  // namespace korvane
