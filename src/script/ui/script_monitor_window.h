// ScriptMonitorWindow: the small window "Skript" that shows the running script while it runs,
// 220 x 270 at (350, 100), with a caption but no system menu, so that the user cannot close it;
// the script runner opens, points and closes it. It holds the read-only statement list with
// the hand "POINTTO" beside its first row; the runner moves the statement it points at into
// that row.
//
// The script is borrowed: it stays the runner's and must outlive the window. The window's
// destruction is announced to the main window (ScriptKilled), which then forgets it.
#pragma once

#include <QWidget>
#include <cstdint>

#include "script/script.h"
#include "session/notices.h"

namespace korvane {

class WorkSpaceWindow;

class ScriptMonitorWindow final : public QWidget {
 public:
  static constexpr char kTitle[] = "Skript";
  static constexpr QPoint kPlace{350, 100};
  static constexpr QSize kSize{220, 270};
  // Where the list is made, before the first size change lays it out.
  static constexpr QRect kListRect{3, 3, 200, 150};

  // `notices` (the main window's) hears of the destruction; it may be null.
  ScriptMonitorWindow(QWidget* mainWindow, Script& script, MainWindowNotices* notices);
  ~ScriptMonitorWindow() override;

  WorkSpaceWindow* ListWindow() const { return work_space_; }
  // Moves the statement `topIndex` into the first row, beside the hand, and shows it at once.
  void PointAt(int16_t topIndex);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // The window system's close: refused, the monitor goes only with its script.
  void closeEvent(QCloseEvent* event) override;

 private:
  MainWindowNotices* notices_;
  WorkSpaceWindow* work_space_ = nullptr;
};

}  // namespace korvane
