/*
 * Paints the visible rows of a statement list and, in the editor role, turns clicks into selection
 * changes and a double click into a value dialog. The list supplies scroll position, row tops and
 * hit testing; this code adds the drawing and the blinking frame. A mouse handler notes the old
 * frame, lets the list change its selection, then calls FollowSelection, which repaints both
 * places and restarts the blink timer. Each tick flips frame_shown_ and requests a repaint of the
 * frame.
 */
#include "script/ui/work_space_window.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimerEvent>

#include "pictures.h"
#include "script/statement_row_geometry.h"
#include "script/statement_value.h"
#include "script/ui/value_dialog.h"
#include "toolkit/sans_serif_font.h"

namespace korvane {

namespace {

namespace geo = row_geometry;

// The value dialog's place in dialog units from the list's top-left corner.
constexpr int kValueDialogX = 18;
constexpr int kValueDialogY = 18;
// The value boxes' text: the smallest size of a plain sans-serif face.
constexpr int kValueFontPixels = 10;

// A rectangle with a black border of `border` pixels and white inside.
void BoxedRect(QPainter& painter, const QRect& outer, int border) {
  painter.fillRect(outer, Qt::black);
  painter.fillRect(outer.adjusted(border, border, -border, -border), Qt::white);
}

}  // namespace

WorkSpaceWindow::WorkSpaceWindow(QWidget* parent, Role role)
    : QWidget(parent),
      role_(role),
      pointer_(pictures::Load("POINTTO")),
      value_font_(SansSerifFont(kValueFontPixels)) {
  setObjectName(QStringLiteral("WorkSpaceWindow"));
  // Qt erases nothing beforehand, so paintEvent has to fill the whole exposed area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
}

QRect WorkSpaceWindow::SelectionFrame() const {
  if (!list_.HasSelection()) return {};
  // Rows count from the top of the view: with statement 7 selected and 5 at the top, the frame
  // belongs to row 2.
  const int row = list_.SelectedIndex() - list_.TopIndex();
  return QRect(list_.OriginX() + geo::kSelectionOffset, list_.RowTop(row) + geo::kSelectionOffset,
               geo::kSelectionSize, geo::kSelectionSize);
}

// Drops characters from the end until the text fits the box. Only the painted copy is shortened;
// the statement keeps its full value.
QString WorkSpaceWindow::ShownValue(const ScriptStatement& statement) const {
  QString text = QString::fromStdString(ValueBoxText(statement));
  const QFontMetrics metrics(value_font_);
  while (!text.isEmpty() && metrics.horizontalAdvance(text) > geo::kValueTextWidth) text.chop(1);
  return text;
}

void WorkSpaceWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), Qt::white);
  if (role_ == Role::Monitor) painter.drawPixmap(geo::kPointerX, geo::kPointerY, pointer_);
  const int shown = list_.RowsShown(height());
  const Script& script = list_.CurrentScript();
  // TopIndex turns a view row into a script index. The last visible row gets no connector: with
  // three rows shown, rows 0 and 1 have one and row 2 has none.
  for (int row = 0; row < shown; ++row) {
    DrawStatement(painter, list_.OriginX(), list_.RowTop(row), script.At(list_.TopIndex() + row),
                  row + 1 < shown);
  }
  if (FrameShown()) {
    // A dotted frame that inverts what it covers: black on the white ground, white on the
    // box's black border.
    QPen dotted(Qt::white, 1, Qt::DotLine);
    painter.setPen(dotted);
    painter.setBrush(Qt::NoBrush);
    // This mode inverts the destination and ignores the pen's colour; the pen only determines
    // which dots are touched.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    // drawRect with a one-pixel pen reaches one pixel beyond the given width and height. Taking 1
    // off keeps the outline inside SelectionFrame, the area that is repainted when it blinks or
    // moves; otherwise its right and bottom edges would be left behind.
    painter.drawRect(SelectionFrame().adjusted(0, 0, -1, -1));
  }
}

void WorkSpaceWindow::DrawStatement(QPainter& painter, int x, int y,
                                    const ScriptStatement& statement, bool connector) const {
  BoxedRect(painter, QRect(x, y, geo::kBoxSize, geo::kBoxSize), geo::kBoxBorder);
  painter.drawPixmap(x + geo::kIconOffset, y + geo::kIconOffset, icons_.Of(statement.Kind()));
  // A QRect made from two points includes both corners, while the right and bottom constants are
  // exclusive, hence the -1.
  BoxedRect(painter,
            QRect(QPoint(x + geo::kValueBoxLeft, y + geo::kValueBoxTop),
                  QPoint(x + geo::kValueBoxRight - 1, y + geo::kValueBoxBottom - 1)),
            1);
  painter.setFont(value_font_);
  painter.setPen(Qt::black);
  const QRect textArea(x + geo::kValueTextX, y + geo::kValueTextY, geo::kValueTextWidth,
                       geo::kValueBoxBottom - geo::kValueTextY - 1);
  painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   ShownValue(statement));
  if (connector) {
    // drawLine also paints its end point, so the exclusive bottom is reduced by 1.
    painter.drawLine(x + geo::kConnectorX, y + geo::kConnectorTop, x + geo::kConnectorX,
                     y + geo::kConnectorBottom - 1);
  }
  for (int i = 0; i < geo::kLinkDots; ++i) {
    painter.drawPoint(x + geo::kLinkX + geo::kLinkStep * i, y + geo::kLinkY);
  }
}

void WorkSpaceWindow::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (role_ != Role::Editor || event->button() != Qt::LeftButton) return;
  // Must be taken before Press, which may change the selection and with it the frame's place.
  const QRect before = SelectionFrame();
  const QPoint at = event->position().toPoint();
  if (list_.Press(at.x(), at.y())) FollowSelection(before);
}

void WorkSpaceWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  if (role_ != Role::Editor || event->button() != Qt::LeftButton) return;
  const QRect before = SelectionFrame();
  const QPoint at = event->position().toPoint();
  const int index = list_.DoubleClick(at.x(), at.y());
  if (index == WorkSpace::kNoStatement) return;
  // Moves the frame before the modal dialog opens, so that it marks the edited statement
  // meanwhile.
  FollowSelection(before);
  EditValue(index);
}

// The dialog edits a copy of the value. The statement is written only after OK, by
// ApplyValueEntry, whose result decides whether the list is repainted.
void WorkSpaceWindow::EditValue(int index) {
  ScriptStatement& statement = list_.CurrentScript().At(index);
  ValueDialog dialog(ValueEntryOf(statement.Kind()), InitialValueEntry(statement), this);
  dialog.MoveTo(this, kValueDialogX, kValueDialogY);
  const QPointer<WorkSpaceWindow> alive(this);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  if (!alive) return;
  // The list cannot change while the dialog is open: it is modal.
  if (accepted && ApplyValueEntry(statement, dialog.Entry())) update();
  // The keys go on reaching the editor.
  if (parentWidget() != nullptr) parentWidget()->setFocus();
}

// Call it after the list has changed, with the frame from before; an empty rectangle means nothing
// was selected. Setting frame_shown_ and restarting the timer give a new selection a full interval
// of visible frame.
void WorkSpaceWindow::FollowSelection(const QRect& previousFrame) {
  if (!previousFrame.isEmpty()) update(previousFrame);
  if (list_.HasSelection()) {
    frame_shown_ = true;
    update(SelectionFrame());
    blink_.start(kBlinkMilliseconds, this);
  } else {
    blink_.stop();
  }
}

void WorkSpaceWindow::timerEvent(QTimerEvent* event) {
  if (event->timerId() != blink_.timerId()) {
    QWidget::timerEvent(event);
    return;
  }
  // The selection can also go through the list itself, without FollowSelection, so the timer stops
  // itself at the next tick.
  if (!list_.HasSelection()) {
    blink_.stop();
    return;
  }
  frame_shown_ = !frame_shown_;
  update(SelectionFrame());
}

}  // namespace korvane
