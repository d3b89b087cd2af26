// The modem status lines above the indicator column: "CD", "DSR", "CTS" and "RI" one below the
// other, black while the line is on and grey while it is off, read from the session's port a
// few times a second while it is open and usable. Nothing is shown for a device without such
// lines, or without a port.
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

  // Reads the lines now and redraws when they changed.
  void Refresh();
  // The lines as they are drawn now.
  const std::vector<ModemLine>& Lines() const { return lines_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const SessionState& session_;
  std::vector<ModemLine> lines_;
  QTimer timer_;
};

}  // namespace korvane
