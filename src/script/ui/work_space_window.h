// WorkSpaceWindow: the statement list on the screen, in the script editor and in the script
// monitor. It draws the script as a chain of rows (the statement box with the kind's icon, the
// connector to the next row, the dotted link and the value box with the statement's value),
// from the first row (TopIndex) on, as many as its height has room for. In the editor a press
// selects a statement (the selection frame blinks every 100 ms) and a double click opens the
// value dialog "Befehlswert"; in the monitor the list is read-only and the hand "POINTTO"
// points at its first row.
//
// The list logic is WorkSpace's; the window draws its state and repaints what changed.
#pragma once

#include <QBasicTimer>
#include <QFont>
#include <QPixmap>
#include <QWidget>

#include "script/ui/statement_icons.h"
#include "script/work_space.h"

namespace korvane {

class WorkSpaceWindow final : public QWidget {
 public:
  enum class Role : uint8_t {
    Editor,   // owns its script; selection and value dialog
    Monitor,  // shows the running script it borrows, with the pointer
  };

  // The blink period of the selection frame.
  static constexpr int kBlinkMilliseconds = 100;

  WorkSpaceWindow(QWidget* parent, Role role);

  WorkSpace& List() { return list_; }
  const WorkSpace& List() const { return list_; }
  Role ShownAs() const { return role_; }
  const StatementIcons& Icons() const { return icons_; }

  // Redraws the whole list after its statements or its first row changed. Repaint draws at
  // once, for a change that must show before the program goes on.
  void Invalidate() { update(); }
  void RepaintNow() { repaint(); }

  // Where the selection frame of the selected statement lies; empty without a selection.
  QRect SelectionFrame() const;
  // Whether the blinking frame is drawn at the moment, and whether the blink runs.
  bool FrameShown() const { return list_.HasSelection() && frame_shown_; }
  bool Blinking() const { return blink_.isActive(); }
  // The value box's text as drawn for a statement: cut at the last character that fits.
  QString ShownValue(const ScriptStatement& statement) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  void DrawStatement(QPainter& painter, int x, int y, const ScriptStatement& statement,
                     bool connector) const;
  // Starts the blink with a new selection and stops it when the selection has gone.
  void FollowSelection(const QRect& previousFrame);
  void EditValue(int index);

  const Role role_;
  WorkSpace list_;
  const StatementIcons icons_;
  const QPixmap pointer_;
  const QFont value_font_;
  QBasicTimer blink_;
  bool frame_shown_ = false;
};

}  // namespace korvane
