#include "terminal/ui/com_interior.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <string>

#include "platform/charset.h"
#include "terminal/pasted_text.h"
#include "toolkit/fixed_pitch_font.h"
#include "toolkit/workspace_colour.h"

namespace korvane {

namespace {

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEscape = 27;
// One step of a mouse wheel, in eighths of a degree.
constexpr int kWheelStep = 120;
// Room in the transmit queue a key of the ANSI display needs (its longest VT sequence fits).
constexpr int kAnsiKeyRoom = 16;
// One slice of waiting typed input: at most this long, the clock read every so many pieces.
constexpr uint32_t kKeySliceMilliseconds = 8;
constexpr int kKeysPerClockReading = 64;

int16_t ToInt16(int value) {
  return static_cast<int16_t>(std::clamp(value, 1, 0x7FFF));
}

}  // namespace

ComInterior::ComInterior(QWidget* parent, TerminalScrollBar* scrollBar, const Links& links)
    : QWidget(parent),
      session_(links.session),
      clock_(links.clock),
      font_(FixedPitchFont()),
      ascent_(QFontMetrics(font_).ascent()),
      advance_(QFontMetrics(font_).horizontalAdvance(QLatin1Char('M'))),
      lines_(LineBuffer::kTerminalLines, ToInt16(advance_)),
      view_(lines_, *this, scrollBar),
      painter_(font_, advance_, ascent_, QFontMetrics(font_).height() + 2),
      link_({links.session, view_, links.questions, links.menu, links.clock,
             links.programDirectory, links.opener}),
      pipeline_(links.session, lines_, view_, links.notices, link_),
      ansi_view_(font_),
      beep_([] { QApplication::beep(); }) {
  setObjectName(QStringLiteral("ComInterior"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  view_.SetFontMetrics(QFontMetrics(font_).height(), advance_);

  pipeline_.SetScriptMonitorCloser(&links.monitor);
  pipeline_.SetCaptureFile(&links.capture);
  pipeline_.SetCaptureFailureHandler(links.captureFailed);
  link_.SetPipeline(&pipeline_);
  // The screen's answers (the cursor report and the other queries) and its keys go straight
  // to the line.
  ansi_view_.Screen().SetAnswerSink([this](std::string_view bytes) {
    link_.PortWrite(bytes.data(), static_cast<int16_t>(bytes.size()));
  });
  if (scrollBar != nullptr) {
    connect(scrollBar, &TerminalScrollBar::Notified, this, [this] { ScrollBarNotification(); });
    connect(scrollBar, &TerminalScrollBar::Destroying, this,
            [this] { view_.SetScrollBar(nullptr); });
  }

  link_.Open();
  TellTerminal();

  frame_timer_.setSingleShot(true);
  frame_timer_.setInterval(kFrameInterval);
  connect(&frame_timer_, &QTimer::timeout, this, [this] {
    frame_pending_ = false;
    update(dirty_ & rect());
    dirty_ = QRect();
  });

  keys_timer_.setSingleShot(true);
  connect(&keys_timer_, &QTimer::timeout, this, &ComInterior::SendPendingKeys);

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
  const int taken = link_.Poll();
  if (ansi_) TakeAnsiChanges();
  PaceTicks(link_.Busy(taken));
}

void ComInterior::SetAnsiDisplay(bool on) {
  if (on == ansi_) return;
  ansi_ = on;
  link_.SetAnsiFeed(on ? &ansi_view_.Feed() : nullptr);
  view_.SetShown(!on);
  if (on) ansi_view_.Fit(width(), height());
  TellTerminal();
  selection_.Clear();
  MarkForFrame(rect());
}

void ComInterior::TellTerminal() {
  link_.SetTerminal(ansi_ ? AnsiDisplayIdentity(ansi_view_.Screen().Columns(),
                                                ansi_view_.Screen().Rows())
                          : LineDisplayIdentity());
}

void ComInterior::TakeAnsiChanges() {
  const QRect changed = ansi_view_.TakeChanges();
  if (!changed.isEmpty()) MarkForFrame(changed);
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
  const bool shown = pipeline_.ShowsTyped();
  pipeline_.HandleChar(ch, false);
  // What the pipeline shows of a typed character, the ANSI screen shows too.
  if (ansi_ && shown && !session_.Dialling) {
    ansi_view_.Feed().Echo(static_cast<uint8_t>(AnsiToOem(static_cast<char>(ch))));
    TakeAnsiChanges();
  }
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
  if (ansi_) return;  // the line display is not shown
  MarkForFrame(QRect(area.x, area.y, area.width, area.height));
}

void ComInterior::ScrollUp(int) {
  if (ansi_) return;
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
  selection_.ForgetRowsBefore(OldestTextRow());
  if (ansi_) {
    painter.fillRect(event->rect(), Qt::black);
    ansi_view_.Paint(painter, event->rect(), selection_, hasFocus());
    return;
  }
  painter.fillRect(event->rect(), QColor(kWorkspaceColour));

  painted_rows_ = view_.Paint();
  painted_dropped_ = lines_.DroppedLines();
  const int rowHeight = view_.RowHeight();
  for (const TerminalViewModel::PaintRow& row : painted_rows_) {
    if (row.line < 0) continue;
    if (!event->rect().intersects(QRect(0, row.y, width(), rowHeight))) continue;
    const std::string& line = lines_.Line(row.line);
    const int64_t textRow = painted_dropped_ + row.line;
    // The selected cells in reverse: black behind, the text in the workspace colour, drawn
    // once for each run of selected cells.
    std::vector<QRect> selected;
    int from = -1;
    for (int column = 0; column <= static_cast<int>(line.size()); ++column) {
      const bool inside = column < static_cast<int>(line.size()) &&
                          selection_.Contains(textRow, column);
      if (inside && from < 0) from = column;
      if (!inside && from >= 0) {
        selected.emplace_back(from * advance_, row.y, (column - from) * advance_, rowHeight);
        from = -1;
      }
    }
    for (const QRect& run : selected) painter.fillRect(run, Qt::black);
    painter.setPen(Qt::black);
    painter_.Draw(painter, line, row.y);
    if (selected.empty()) continue;
    painter.save();
    painter.setPen(QColor(kWorkspaceColour));
    for (const QRect& run : selected) {
      painter.setClipRect(run);
      painter_.Draw(painter, line, row.y);
    }
    painter.restore();
  }

  const TerminalViewModel::Caret& caret = view_.CaretState();
  if (caret.exists) painter.fillRect(caret.x, caret.y, kCaretWidth, kCaretHeight, Qt::black);
}

void ComInterior::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (ansi_) {
    ansi_view_.Fit(width(), height());
    TellTerminal();
    TakeAnsiChanges();
    MarkForFrame(rect());
  }
}

// --- Selection, copy and paste ------------------------------------------------------------

int ComInterior::Columns() const {
  return ansi_ ? ansi_view_.Screen().Columns() : std::max(1, width() / std::max(1, advance_));
}

CellBoundary ComInterior::BoundaryAt(const QPoint& point) const {
  if (ansi_) return ansi_view_.BoundaryAt(point.x(), point.y());
  const int advance = std::max(1, advance_);
  const int column = std::max(0, (point.x() + advance / 2) / advance);
  if (painted_rows_.empty()) return {painted_dropped_, 0};
  // The row under the point, or the nearest row that shows a line; the text it showed when it
  // was painted.
  int index = std::clamp(point.y() / std::max(1, view_.RowHeight()), 0,
                         static_cast<int>(painted_rows_.size()) - 1);
  while (index > 0 && painted_rows_[static_cast<size_t>(index)].line < 0) --index;
  return {painted_dropped_ + painted_rows_[static_cast<size_t>(index)].line, column};
}

int64_t ComInterior::OldestTextRow() const {
  return ansi_ ? ansi_view_.Screen().OldestTextRow() : lines_.DroppedLines();
}

std::string ComInterior::SelectedText() const {
  // Text that has left the scroll-back is not there to copy.
  if (selection_.ReachesBefore(OldestTextRow())) return std::string();
  if (ansi_) {
    const AnsiScreen& screen = ansi_view_.Screen();
    return selection_.Text(
        [&screen](int64_t textRow, int from, int to) {
          const int64_t row = screen.RowOfText(textRow);
          if (row < -screen.ScrollbackCount() || row >= screen.Rows()) return std::string();
          return screen.RowText(static_cast<int>(row), from, to);
        },
        Columns());
  }
  return selection_.Text(
      [this](int64_t textRow, int from, int to) {
        const int64_t row = textRow - lines_.DroppedLines();
        if (row < 0 || row >= lines_.Count()) return std::string();
        const std::string& line = lines_.Line(static_cast<int16_t>(row));
        if (from >= static_cast<int>(line.size())) return std::string();
        return AnsiToUtf8(std::string_view(line).substr(static_cast<size_t>(from),
                                                        static_cast<size_t>(to - from)));
      },
      Columns());
}

void ComInterior::CopySelection() {
  selection_.ForgetRowsBefore(OldestTextRow());
  if (selection_.Empty()) return;
  QApplication::clipboard()->setText(QString::fromStdString(SelectedText()),
                                     QClipboard::Clipboard);
}

void ComInterior::Paste(QClipboard::Mode mode) {
  // During a transfer the port carries its blocks; a typed byte among them would damage them.
  if (session_.TransferActive) return;
  const QString text = QApplication::clipboard()->text(mode);
  pending_keys_.AddChars(PastedKeys(text.toStdString()));
  SendPendingKeys();
}

void ComInterior::ReturnToNewest() {
  if (!view_.IsFollowing()) view_.ReturnToNewestLines();
  if (ansi_ && ansi_view_.Follow()) MarkForFrame(rect());
}

void ComInterior::TypeKey(uint8_t ch) {
  if (!pending_keys_.Empty() || link_.TransmitRoom() < 1) {
    const char c = static_cast<char>(ch);
    pending_keys_.AddChars(std::string_view(&c, 1));
    ScheduleKeys(0);
    return;
  }
  ReturnToNewest();
  TypeChar(ch);
}

void ComInterior::TypeAnsiKey(AnsiKey key, KeyModifiers modifiers) {
  if (!pending_keys_.Empty() || link_.TransmitRoom() < kAnsiKeyRoom) {
    pending_keys_.AddKey(key, modifiers);
    ScheduleKeys(0);
    return;
  }
  ReturnToNewest();
  ansi_view_.Screen().SendKey(key, modifiers);
}

bool ComInterior::ReadyForTyping() {
  return pending_keys_.Empty() && link_.TransmitRoom() >= 1;
}

void ComInterior::ScheduleKeys(int ms) {
  // Inside SendPendingKeys the slice itself says when the next one comes.
  if (sending_keys_) return;
  if (!keys_timer_.isActive() || ms < keys_timer_.remainingTime()) keys_timer_.start(ms);
}

void ComInterior::SendPendingKeys() {
  if (sending_keys_ || pending_keys_.Empty()) return;
  // While a file transfer has the port, a typed byte would land among its blocks.
  if (session_.TransferActive) {
    keys_timer_.start(SerialLink::kPollInterval);
    return;
  }
  sending_keys_ = true;
  const uint32_t start = clock_.Ticks();
  int room = link_.TransmitRoom();
  int next = 0;  // the time to the next slice; -1 when everything went out
  for (int sent = 0;; ++sent) {
    if (pending_keys_.Empty()) {
      next = -1;
      break;
    }
    const PendingKeys::Piece piece = pending_keys_.Front();
    const int needed = piece.isKey ? kAnsiKeyRoom : 1;
    if (room < needed) {
      // The line takes no more now: another look once it has had a tick to drain.
      next = SerialLink::kPollInterval;
      break;
    }
    if (sent > 0 && sent % kKeysPerClockReading == 0 &&
        TickDistance(clock_.Ticks(), start) >= kKeySliceMilliseconds) {
      break;  // the rest at the next turn, after what else is waiting (paints, keys)
    }
    pending_keys_.PopFront();
    // Each piece as the key the user typed; a message box of the capture may have let the
    // user scroll back meanwhile.
    ReturnToNewest();
    if (piece.isKey) {
      ansi_view_.Screen().SendKey(piece.key, piece.modifiers);
    } else {
      TypeChar(piece.ch);
    }
    if (room != SerialLink::kUnlimitedRoom) room -= needed;
  }
  sending_keys_ = false;
  if (next >= 0) keys_timer_.start(next);
}

void ComInterior::ScrollDisplay(int rows) {
  if (!ansi_) {
    view_.ScrollBy(rows);
    return;
  }
  if (ansi_view_.ScrollBy(rows)) MarkForFrame(rect());
}

bool ComInterior::AnsiKeyOf(int key, AnsiKey& out) {
  static constexpr struct {
    int key;
    AnsiKey ansi;
  } kKeys[] = {
      {Qt::Key_Up, AnsiKey::Up},         {Qt::Key_Down, AnsiKey::Down},
      {Qt::Key_Left, AnsiKey::Left},     {Qt::Key_Right, AnsiKey::Right},
      {Qt::Key_Home, AnsiKey::Home},     {Qt::Key_End, AnsiKey::End},
      {Qt::Key_Insert, AnsiKey::Insert}, {Qt::Key_Delete, AnsiKey::Delete},
      {Qt::Key_PageUp, AnsiKey::PageUp}, {Qt::Key_PageDown, AnsiKey::PageDown},
  };
  for (const auto& k : kKeys) {
    if (k.key == key) {
      out = k.ansi;
      return true;
    }
  }
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
    out = static_cast<AnsiKey>(static_cast<int>(AnsiKey::F1) + (key - Qt::Key_F1));
    return true;
  }
  return false;
}

void ComInterior::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  const bool shift = modifiers & Qt::ShiftModifier;
  const bool control = modifiers & Qt::ControlModifier;
  if ((control && shift && key == Qt::Key_C) ||
      (modifiers == Qt::ControlModifier && key == Qt::Key_Insert)) {
    CopySelection();
    return;
  }
  if ((control && shift && key == Qt::Key_V) ||
      (modifiers == Qt::ShiftModifier && key == Qt::Key_Insert)) {
    Paste(QClipboard::Clipboard);
    return;
  }
  if (modifiers == Qt::ShiftModifier && (key == Qt::Key_PageUp || key == Qt::Key_PageDown)) {
    const int page = ansi_ ? ansi_view_.Screen().Rows() : view_.VisibleRows();
    ScrollDisplay((key == Qt::Key_PageUp ? -1 : 1) * page);
    return;
  }
  AnsiKey ansiKey;
  if (ansi_ && !(modifiers & Qt::AltModifier) && AnsiKeyOf(key, ansiKey)) {
    TypeAnsiKey(ansiKey, {.shift = shift, .control = control, .alt = false});
    return;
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
  // usually has the focus already, since the scroll bar does not take it. (The ANSI display
  // stays where it is, so that its scroll-back can be selected.)
  setFocus(Qt::MouseFocusReason);
  if (!view_.IsFollowing()) view_.ReturnToNewestLines();
  if (event->button() == Qt::LeftButton) {
    // A click of the left button ends a dial that is waiting for the modem's answer; held
    // and moved, it selects.
    session_.Dialling = false;
    if (!selection_.Empty()) MarkForFrame(rect());
    selection_.Start(BoundaryAt(event->position().toPoint()));
    selecting_ = true;
  } else if (event->button() == Qt::MiddleButton) {
    Paste(QClipboard::Selection);
  }
}

void ComInterior::mouseMoveEvent(QMouseEvent* event) {
  if (!selecting_ || !(event->buttons() & Qt::LeftButton)) return;
  selection_.Extend(BoundaryAt(event->position().toPoint()));
  MarkForFrame(rect());
}

void ComInterior::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !selecting_) return;
  selecting_ = false;
  selection_.Extend(BoundaryAt(event->position().toPoint()));
  QClipboard* clipboard = QApplication::clipboard();
  if (!selection_.Empty() && clipboard->supportsSelection()) {
    clipboard->setText(QString::fromStdString(SelectedText()), QClipboard::Selection);
  }
}

void ComInterior::wheelEvent(QWheelEvent* event) {
  // Fine-grained wheels (touchpads) send parts of a step; they add up.
  wheel_delta_ += event->angleDelta().y();
  const int steps = wheel_delta_ / kWheelStep;
  wheel_delta_ -= steps * kWheelStep;
  if (steps != 0) ScrollDisplay(-steps * kWheelLines);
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
