// The column of indicators at the right of the main window, above the status strip: the
// connection picture (not connected, connected, and the four-step flash when a connection has
// just been reported), the modem picture while the port is open, and the line (hook)
// indicator. Each is drawn from the session as it is; a left click on the hook indicator takes
// the line off hook or hangs up.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

#include "session/clock.h"
#include "session/session_state.h"
#include "shell/main_layout.h"

namespace korvane {

class IndicatorColumn final : public QWidget {
 public:
  // The session must outlive the column; the flash waits on `clock`. onHookClicked runs for a
  // left click on the hook indicator.
  IndicatorColumn(SessionState& session, Clock& clock, std::function<void()> onHookClicked,
                  QWidget* parent);

  // Places the column for a client area of the given layout.
  void Place(const MainLayout& layout);

  // Redraws the hook indicator.
  void ShowHook();
  // Redraws the modem and connection indicator. A connection reported and not yet shown
  // flashes first: four times the flash picture for just over 100 ms each, drawn at once,
  // after which the session no longer counts it as fresh.
  void ShowModem();

  // The pictures as they are drawn now, in drawing order, at their places in the parent.
  struct Icon {
    QString name;
    QPoint at;
  };
  std::vector<Icon> Icons() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  // A place of the layout (in the parent) in this widget.
  QPoint Local(const LayoutPoint& p) const;
  QRect Local(const LayoutRect& r) const;

  SessionState& session_;
  Clock& clock_;
  std::function<void()> on_hook_clicked_;
  MainLayout layout_;
  std::map<QString, QPixmap> pictures_;
  bool flash_showing_ = false;
};

}  // namespace korvane
