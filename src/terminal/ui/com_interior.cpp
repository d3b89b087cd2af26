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
#include "terminal/serial_link.h"
#include "toolkit/fixed_pitch_font.h"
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

ComInterior::ComInterior(QWidget* parent, TerminalScrollBar* scrollBar,
                         TerminalSession::Links links)
    : QWidget(parent),
      font_(FixedPitchFont()),
      ascent_(QFontMetrics(font_).ascent()),
      advance_(QFontMetrics(font_).horizontalAdvance(QLatin1Char('M'))),
      session_(std::move(links), ToInt16(advance_)),
      view_(session_.Lines(), *this, scrollBar),
      painter_(font_, advance_, ascent_, QFontMetrics(font_).height() + 2),
      ansi_view_(font_, session_.Screen()),
      beep_([] { QApplication::beep(); }) {
  setObjectName(QStringLiteral("ComInterior"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  view_.SetFontMetrics(QFontMetrics(font_).height(), advance_);

  session_.Attach(&view_, this);
  if (scrollBar != nullptr) {
    connect(scrollBar, &TerminalScrollBar::Notified, this, [this] { ScrollBarNotification(); });
    connect(scrollBar, &TerminalScrollBar::Destroying, this,
            [this] { view_.SetScrollBar(nullptr); });
  }

  session_.Open();

  frame_timer_.setSingleShot(true);
  frame_timer_.setInterval(kFrameInterval);
  connect(&frame_timer_, &QTimer::timeout, this, [this] {
    frame_pending_ = false;
    whole_marked_ = false;
    update(dirty_ & rect());
    dirty_ = QRect();
  });

  find_bar_ = new FindBar(
      this,
      [this](const std::string& text, SearchDirection direction, bool again) {
        return FindText(text, direction, again);
      },
      [this] { setFocus(Qt::OtherFocusReason); });

  keys_timer_.setSingleShot(true);
  connect(&keys_timer_, &QTimer::timeout, this, &ComInterior::SendPendingKeys);

  // Set-up: the keyboard focus, then the poll (its first tick sets the pace).
  setFocus(Qt::OtherFocusReason);
  connect(&poll_timer_, &QTimer::timeout, this, &ComInterior::Poll);
  poll_timer_.start(TerminalSession::kPollInterval);
}

ComInterior::~ComInterior() {
  // The event handle belongs to the port: the watch goes before the port closes.
  input_watch_.reset();
  session_.Close();
  poll_timer_.stop();
  // The session outlives this body; what it still does shows nowhere.
  session_.Attach(nullptr, nullptr);
}

void ComInterior::Poll() {
  const TerminalSession::PollPace pace = session_.Poll();
  if (AnsiDisplay()) TakeAnsiChanges();
  PaceTicks(pace);
}

void ComInterior::SetAnsiDisplay(bool on) {
  if (on == AnsiDisplay()) return;
  // The screen takes the window's size before the port is told its grid.
  if (on) ansi_view_.Fit(width(), height());
  session_.SetAnsiDisplay(on);
  view_.SetShown(!on);
  selection_.Clear();
  match_.reset();
  MarkForFrame(rect());
}

void ComInterior::SetTerminalFont(const QFont& font) {
  font_ = font;
  const QFontMetrics metrics(font_);
  ascent_ = metrics.ascent();
  advance_ = metrics.horizontalAdvance(QLatin1Char('M'));
  session_.SetCharWidth(ToInt16(advance_));
  view_.SetFontMetrics(metrics.height(), advance_);
  painter_ = LinePainter(font_, advance_, ascent_, metrics.height() + 2);
  ansi_view_.SetFont(font_);
  selection_.Clear();
  match_.reset();
  if (AnsiDisplay()) {
    ansi_view_.Fit(width(), height());
    session_.TellTerminal();
    TakeAnsiChanges();
  } else {
    view_.FollowNewestLines();
  }
  MarkForFrame(rect());
}

void ComInterior::SetAnsiGrid(const AnsiGrid& grid) {
  ansi_view_.SetGrid(grid);
  if (!AnsiDisplay()) return;
  ansi_view_.Fit(width(), height());
  session_.TellTerminal();
  TakeAnsiChanges();
  MarkForFrame(rect());
}

void ComInterior::TakeAnsiChanges() {
  bool resized = false;
  const QRect changed = ansi_view_.TakeChanges(&resized);
  // The remote switched the screen's columns: the port is told the new grid.
  if (resized) session_.TellTerminal();
  if (!changed.isEmpty()) MarkForFrame(changed);
}

void ComInterior::PaceTicks(const TerminalSession::PollPace& pace) {
  // A ZMODEM start runs its receive once the poll is over (the receive turns the event loop);
  // TakeStart lets only the first of the polls that saw it pending run it.
  if (pace.zmodemStart) {
    QTimer::singleShot(0, this, [this] {
      if (session_.ZmodemStart().TakeStart() && zmodem_start_) zmodem_start_();
    });
  }
  // The port may have changed (the port settings open one when there was none).
  if (pace.port != watched_port_) {
    input_watch_.reset();
    watched_port_ = pace.port;
    if (pace.wakeHandle >= 0) {
      input_watch_ = std::make_unique<QSocketNotifier>(pace.wakeHandle, QSocketNotifier::Read);
      connect(input_watch_.get(), &QSocketNotifier::activated, this, &ComInterior::OnInputArrived);
    }
  }
  if (input_watch_) input_watch_->setEnabled(pace.watch);
  const int interval = pace.Interval();
  if (interval == TerminalSession::kNoTick) {
    poll_timer_.stop();
  } else if (!poll_timer_.isActive() || poll_timer_.interval() != interval) {
    // A running tick keeps its phase: polls woken by bytes do not put it off.
    poll_timer_.start(interval);
  }
}

void ComInterior::FollowSessionState() {
  if (!poll_timer_.isActive()) poll_timer_.start(0);
}

void ComInterior::OnInputArrived() {
  // The watch rests during the poll: a message box the poll shows turns the event loop, and
  // the handle, still readable, must not start another poll inside it.
  input_watch_->setEnabled(false);
  const TerminalSession::PollPace pace = session_.Poll();
  if (AnsiDisplay()) TakeAnsiChanges();
  PaceTicks(pace);
  // The handle woke the window, but there was nothing to take (a device that reports readable
  // without data, such as one that is going away): the watch rests for a tick, so that the
  // window does not spin on it.
  if (pace.taken == 0 && WatchingInput()) {
    input_watch_->setEnabled(false);
    if (!poll_timer_.isActive()) poll_timer_.start(TerminalSession::kPollInterval);
  }
}

// --- Surface ----------------------------------------------------------------------------

void ComInterior::MarkForFrame(const QRect& area) {
  // Called for every character: kept to a union of rectangles; clipped when the frame comes.
  // Once the whole window waits for the frame (a flood scrolls it for every line) there is
  // nothing to add.
  if (whole_marked_) return;
  if (area.contains(rect())) whole_marked_ = true;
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
  if (whole_marked_ || AnsiDisplay()) return;  // all of it waits; the line display not shown
  MarkForFrame(QRect(area.x, area.y, area.width, area.height));
}

void ComInterior::ScrollUp(int) {
  if (AnsiDisplay()) return;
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
  if (AnsiDisplay()) {
    // The margin around a scaled grid is black, as the screen's own background.
    painter.fillRect(event->rect(), Qt::black);
    ansi_view_.Paint(painter, event->rect(), selection_, hasFocus());
    return;
  }
  painter.fillRect(event->rect(), QColor(kWorkspaceColour));

  const LineBuffer& lines = session_.Lines();
  painted_rows_ = view_.Paint();
  painted_dropped_ = lines.DroppedLines();
  const int rowHeight = view_.RowHeight();
  for (const TerminalViewModel::PaintRow& row : painted_rows_) {
    if (row.line < 0) continue;
    if (!event->rect().intersects(QRect(0, row.y, width(), rowHeight))) continue;
    const std::string& line = lines.Line(row.line);
    const int64_t textRow = painted_dropped_ + row.line;
    // The selected cells in reverse: black behind, the text in the workspace colour, drawn
    // once for each run of selected cells.
    std::vector<QRect> selected;
    int from = -1;
    for (int column = 0; column <= static_cast<int>(line.size()); ++column) {
      const bool inside =
          column < static_cast<int>(line.size()) && selection_.Contains(textRow, column);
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
  find_bar_->Place();
  if (AnsiDisplay()) {
    ansi_view_.Fit(width(), height());
    session_.TellTerminal();
    TakeAnsiChanges();
    MarkForFrame(rect());
  }
}

// --- Selection, copy and paste ------------------------------------------------------------

int ComInterior::Columns() const {
  if (AnsiDisplay()) return ansi_view_.Screen().Columns();
  return std::max(1, width() / std::max(1, advance_));
}

CellBoundary ComInterior::BoundaryAt(const QPoint& point) const {
  if (AnsiDisplay()) return ansi_view_.BoundaryAt(point.x(), point.y());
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
  return AnsiDisplay() ? ansi_view_.Screen().OldestTextRow() : session_.Lines().DroppedLines();
}

std::string ComInterior::SelectedText() const {
  // Text that has left the scroll-back is not there to copy.
  if (selection_.ReachesBefore(OldestTextRow())) return std::string();
  if (AnsiDisplay()) {
    const AnsiScreen& screen = ansi_view_.Screen();
    return selection_.Text(
        [&screen](int64_t textRow, int from, int to) {
          const int64_t row = screen.RowOfText(textRow);
          if (row < -screen.ScrollbackCount() || row >= screen.Rows()) return std::string();
          return screen.RowText(static_cast<int>(row), from, to);
        },
        Columns());
  }
  const LineBuffer& lines = session_.Lines();
  return selection_.Text(
      [&lines](int64_t textRow, int from, int to) {
        const int64_t row = textRow - lines.DroppedLines();
        if (row < 0 || row >= lines.Count()) return std::string();
        const std::string& line = lines.Line(static_cast<int16_t>(row));
        if (from >= static_cast<int>(line.size())) return std::string();
        return AnsiToUtf8(std::string_view(line).substr(static_cast<size_t>(from),
                                                        static_cast<size_t>(to - from)));
      },
      Columns());
}

TextRows ComInterior::ShownRows() const {
  return AnsiDisplay() ? RowsOf(ansi_view_.Screen()) : RowsOf(session_.Lines());
}

void ComInterior::OpenFindBar() {
  match_.reset();
  find_bar_->Open();
}

bool ComInterior::FindText(const std::string& text, SearchDirection direction, bool again) {
  const std::optional<TextMatch> found =
      korvane::FindText(ShownRows(), text, direction, again ? match_ : std::nullopt);
  if (!found) return false;
  match_ = found;
  selection_.Start({found->textRow, found->column});
  selection_.Extend({found->textRow, found->endColumn});
  if (AnsiDisplay()) {
    ansi_view_.ShowRow(static_cast<int>(ansi_view_.Screen().RowOfText(found->textRow)));
  } else {
    view_.ShowLine(static_cast<int16_t>(found->textRow - session_.Lines().DroppedLines()));
  }
  MarkForFrame(rect());
  return true;
}

void ComInterior::CopySelection() {
  selection_.ForgetRowsBefore(OldestTextRow());
  if (selection_.Empty()) return;
  QApplication::clipboard()->setText(QString::fromStdString(SelectedText()), QClipboard::Clipboard);
}

void ComInterior::Paste(QClipboard::Mode mode) {
  if (session_.Paste(QApplication::clipboard()->text(mode).toStdString())) SendPendingKeys();
}

void ComInterior::ReturnToNewest() {
  if (!view_.IsFollowing()) view_.ReturnToNewestLines();
  if (AnsiDisplay() && ansi_view_.Follow()) MarkForFrame(rect());
}

void ComInterior::TypeKey(uint8_t ch) {
  if (session_.TypeKey(ch) == TerminalSession::Typed::Waiting) ScheduleKeys(0);
  CheckHeldErrors();
}

void ComInterior::TypeAnsiKey(AnsiKey key, KeyModifiers modifiers) {
  if (session_.TypeAnsiKey(key, modifiers) == TerminalSession::Typed::Waiting) ScheduleKeys(0);
  CheckHeldErrors();
}

void ComInterior::CheckHeldErrors() {
  // Typing read the port's error bits (its room to send), which the event handle no longer
  // tells: the next turn of the event loop polls, so that the user learns of them.
  if (session_.Link().HoldsErrors()) FollowSessionState();
}

void ComInterior::ScheduleKeys(int ms) {
  // Inside the session's turn the turn itself says when the next one comes.
  if (session_.SendingKeys()) return;
  if (!keys_timer_.isActive() || ms < keys_timer_.remainingTime()) keys_timer_.start(ms);
}

void ComInterior::SendPendingKeys() {
  const int next = session_.SendPendingKeys();
  if (next >= 0) keys_timer_.start(next);
  CheckHeldErrors();
}

void ComInterior::ScrollDisplay(int rows) {
  if (!AnsiDisplay()) {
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
  if (control && shift && key == Qt::Key_F) {
    OpenFindBar();
    return;
  }
  if ((control && shift && key == Qt::Key_V) ||
      (modifiers == Qt::ShiftModifier && key == Qt::Key_Insert)) {
    Paste(QClipboard::Clipboard);
    return;
  }
  if (modifiers == Qt::ShiftModifier && (key == Qt::Key_PageUp || key == Qt::Key_PageDown)) {
    const int page = AnsiDisplay() ? ansi_view_.Screen().Rows() : view_.VisibleRows();
    ScrollDisplay((key == Qt::Key_PageUp ? -1 : 1) * page);
    return;
  }
  AnsiKey ansiKey;
  if (AnsiDisplay() && !(modifiers & Qt::AltModifier) && AnsiKeyOf(key, ansiKey)) {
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
  if (session_.TypeText(text.toStdString()) == TerminalSession::Typed::Waiting) ScheduleKeys(0);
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
    session_.EndDialByClick();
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
