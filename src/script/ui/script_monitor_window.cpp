#include "script/ui/script_monitor_window.h"

#include <QCloseEvent>
#include <QResizeEvent>

#include "script/statement_row_geometry.h"
#include "script/ui/work_space_window.h"

namespace korvane {

namespace {
// The list in the client area of width w and height h: at (5, 5), (w - 5) x (h - 8), so that it
// reaches the right edge.
constexpr int kListX = 5;
constexpr int kListY = 5;
constexpr int kListWidthGap = 5;
constexpr int kListHeightGap = 8;
}  // namespace

ScriptMonitorWindow::ScriptMonitorWindow(QWidget* mainWindow, Script& script,
                                         MainWindowNotices* notices)
    : QWidget(mainWindow), notices_(notices) {
  setObjectName(QStringLiteral("ScriptMonitorWindow"));
  // A window owned by the main window (kept above it, minimised and restored with it), with a
  // caption and a border, no system menu, no close, minimise or maximise box.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  // The keys keep going to the terminal window while the script runs.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setWindowTitle(QString::fromUtf8(kTitle));
  move(kPlace);
  setFixedSize(kSize);

  work_space_ = new WorkSpaceWindow(this, WorkSpaceWindow::Role::Monitor);
  work_space_->List().Borrow(script);
  work_space_->List().SetOriginX(row_geometry::kMonitorOriginX);
  work_space_->setGeometry(kListRect);
  work_space_->Invalidate();
}

ScriptMonitorWindow::~ScriptMonitorWindow() {
  // Sent, not posted: the main window has forgotten the monitor before it is gone.
  if (notices_ != nullptr) notices_->Send(ScriptKilled{});
}

void ScriptMonitorWindow::PointAt(int16_t topIndex) {
  work_space_->List().SetTopIndex(topIndex);
  work_space_->RepaintNow();
}

void ScriptMonitorWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (work_space_ == nullptr) return;
  const QRect r = rect();
  work_space_->setGeometry(r.left() + kListX, r.top() + kListY, r.right() + 1 - kListWidthGap,
                           r.height() - kListHeightGap);
  work_space_->RepaintNow();
}

void ScriptMonitorWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
}

}  // namespace korvane
