#include "terminal/ui/com_interior.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <string>

#include "platform/charset.h"
#include "toolkit/workspace_colour.h"

namespace korvane {

namespace {

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEscape = 27;
// One step of a mouse wheel, in eighths of a degree.
constexpr int kWheelStep = 120;

int16_t ToInt16(int value) {
  return static_cast<int16_t>(std::clamp(value, 1, 0x7FFF));
}

}  // namespace

ComInterior::ComInterior(QWidget* parent, TerminalScrollBar* scrollBar, const Links& links)
    : QWidget(parent),
      session_(links.session),
      font_(QFontDatabase::systemFont(QFontDatabase::FixedFont)),
      ascent_(QFontMetrics(font_).ascent()),
      advance_(QFontMetrics(font_).horizontalAdvance(QLatin1Char('M'))),
      lines_(LineBuffer::kTerminalLines, ToInt16(advance_)),
      view_(lines_, *this, scrollBar),
      painter_(font_, advance_, ascent_, QFontMetrics(font_).height() + 2),
      link_({links.session, view_, links.questions, links.menu, links.clock,
             links.programDirectory, links.opener}),
      pipeline_(links.session, lines_, view_, links.notices, link_),
      beep_([] { QApplication::beep(); }) {
  setObjectName(QStringLiteral("ComInterior"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  view_.SetFontMetrics(QFontMetrics(font_).height(), advance_);

  pipeline_.SetScriptMonitorCloser(&links.monitor);
  pipeline_.SetCaptureFile(&links.capture);
  pipeline_.SetCaptureFailureHandler(links.captureFailed);
  link_.SetPipeline(&pipeline_);
  if (scrollBar != nullptr) {
    connect(scrollBar, &TerminalScrollBar::Notified, this, [this] { ScrollBarNotification(); });
    connect(scrollBar, &TerminalScrollBar::Destroying, this,
            [this] { view_.SetScrollBar(nullptr); });
  }

  link_.Open();

  frame_timer_.setSingleShot(true);
  frame_timer_.setInterval(kFrameInterval);
  connect(&frame_timer_, &QTimer::timeout, this, [this] {
    frame_pending_ = false;
    update(dirty_ & rect());
    dirty_ = QRect();
  });

  // Set-up: the keyboard focus, then the poll.
  setFocus(Qt::OtherFocusReason);
  connect(&poll_timer_, &QTimer::timeout, this, &ComInterior::Poll);
  poll_timer_.start(SerialLink::kPollInterval);
}

ComInterior::~ComInterior() {
  // The event handle belongs to the port: the watch goes before the port closes.
  input_watch_.reset();
  link_.Store();
  poll_timer_.stop();
}

void ComInterior::SetScriptStepRunner(ScriptStepRunner* runner) {
  pipeline_.SetScriptStepRunner(runner);
  link_.SetScriptStepRunner(runner);
}

void ComInterior::Poll() {
  PaceTicks(link_.Busy(link_.Poll()));
}

void ComInterior::PaceTicks(bool busy) {
  // The port may have changed (the port settings open one when there was none).
  const int port = session_.PortOpened && !session_.PortFailed ? link_.PortId() : -1;
  if (port != watched_port_) {
    input_watch_.reset();
    watched_port_ = port;
    const int handle = port >= 0 ? GetCommEventHandle(static_cast<int16_t>(port)) : -1;
    if (handle >= 0) {
      input_watch_ = std::make_unique<QSocketNotifier>(handle, QSocketNotifier::Read);
      connect(input_watch_.get(), &QSocketNotifier::activated, this,
              &ComInterior::OnInputArrived);
    }
  }
  if (input_watch_) input_watch_->setEnabled(!busy);
  const int interval = busy ? SerialLink::kPollInterval : SerialLink::kIdlePollInterval;
  if (poll_timer_.interval() != interval) poll_timer_.start(interval);
}

void ComInterior::OnInputArrived() {
  // Straight to a poll at the full pace; the watch rests until the line is idle again.
  input_watch_->setEnabled(false);
  poll_timer_.start(SerialLink::kPollInterval);
  Poll();
}

void ComInterior::ReceiveChar(uint8_t ch) {
  pipeline_.HandleChar(ch, true);
}

void ComInterior::TypeChar(uint8_t ch) {
  pipeline_.HandleChar(ch, false);
}

// --- Surface ----------------------------------------------------------------------------

void ComInterior::MarkForFrame(const QRect& area) {
  // Called for every character: kept to a union of rectangles; clipped when the frame comes.
  dirty_ |= area;
  if (!frame_pending_) {
    frame_pending_ = true;
    frame_timer_.start();
  }
}

void ComInterior::RepaintAll() {
  MarkForFrame(rect());
}

void ComInterior::Repaint(const PixelRect& area) {
  MarkForFrame(QRect(area.x, area.y, area.width, area.height));
}

void ComInterior::ScrollUp(int) {
  // Every row has moved: the next frame paints them all from the view.
  MarkForFrame(rect());
}

void ComInterior::Beep() {
  if (beep_) beep_();
}

void ComInterior::TakeFocus() {
  setFocus(Qt::OtherFocusReason);
}

// --- Events -----------------------------------------------------------------------------

void ComInterior::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), QColor(kWorkspaceColour));

  const std::vector<TerminalViewModel::PaintRow> rows = view_.Paint();
  const int rowHeight = view_.RowHeight();
  painter.setPen(Qt::black);
  for (const TerminalViewModel::PaintRow& row : rows) {
    if (row.line < 0) continue;
    if (!event->rect().intersects(QRect(0, row.y, width(), rowHeight))) continue;
    painter_.Draw(painter, lines_.Line(row.line), row.y);
  }

  const TerminalViewModel::Caret& caret = view_.CaretState();
  if (caret.exists) painter.fillRect(caret.x, caret.y, kCaretWidth, kCaretHeight, Qt::black);
}

void ComInterior::TypeKey(uint8_t ch) {
  if (!view_.IsFollowing()) view_.ReturnToNewestLines();
  TypeChar(ch);
}

void ComInterior::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (event->modifiers() & Qt::ShiftModifier) {
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
      view_.ScrollBy((key == Qt::Key_PageUp ? -1 : 1) * view_.VisibleRows());
      return;
    }
  }
  // The Alt combinations (the accelerators) and Delete belong to the main window.
  if ((event->modifiers() & Qt::AltModifier) || key == Qt::Key_Delete) {
    event->ignore();
    return;
  }
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      TypeKey(kCarriageReturn);
      return;
    case Qt::Key_Backspace:
      TypeKey(kBackspace);
      return;
    case Qt::Key_Escape:
      TypeKey(kEscape);
      return;
    default:
      break;
  }
  const QString text = event->text();
  if (text.isEmpty()) {
    event->ignore();
    return;
  }
  for (char c : Utf8ToAnsi(text.toStdString())) TypeKey(static_cast<uint8_t>(c));
}

void ComInterior::mousePressEvent(QMouseEvent* event) {
  // A click into the text returns the view to the newest lines, as the focus does; the window
  // usually has the focus already, since the scroll bar does not take it.
  setFocus(Qt::MouseFocusReason);
  if (!view_.IsFollowing()) view_.ReturnToNewestLines();
  // A click of the left button ends a dial that is waiting for the modem's answer.
  if (event->button() == Qt::LeftButton) session_.Dialling = false;
}

void ComInterior::wheelEvent(QWheelEvent* event) {
  // Fine-grained wheels (touchpads) send parts of a step; they add up.
  wheel_delta_ += event->angleDelta().y();
  const int steps = wheel_delta_ / kWheelStep;
  wheel_delta_ -= steps * kWheelStep;
  if (steps != 0) view_.ScrollBy(-steps * kWheelLines);
  event->accept();
}

void ComInterior::focusInEvent(QFocusEvent*) {
  view_.OnFocusGained();
}

void ComInterior::focusOutEvent(QFocusEvent*) {
  view_.OnFocusLost();
}

bool ComInterior::focusNextPrevChild(bool) {
  return false;
}

}  // namespace korvane
