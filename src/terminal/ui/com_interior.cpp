#include "terminal/ui/com_interior.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <array>
#include <string>

#include "platform/charset.h"
#include "terminal/ui/workspace_colour.h"

namespace korvane {

namespace {

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kBackspace = 8;

// Each ANSI byte as the character it stands for.
const std::array<QString, 256>& AnsiCharacters() {
  static const std::array<QString, 256> characters = [] {
    std::array<QString, 256> table;
    for (int b = 0; b < 256; ++b) {
      table[b] = QString::fromStdString(AnsiToUtf8(std::string(1, static_cast<char>(b))));
    }
    return table;
  }();
  return characters;
}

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
  link_.SetPipeline(&pipeline_);
  if (scrollBar != nullptr) {
    connect(scrollBar, &TerminalScrollBar::Notified, this, [this] { ScrollBarNotification(); });
    connect(scrollBar, &TerminalScrollBar::Destroying, this,
            [this] { view_.SetScrollBar(nullptr); });
  }

  link_.Open();

  // Set-up: the keyboard focus, then the poll.
  setFocus(Qt::OtherFocusReason);
  poll_timer_.setInterval(kPollInterval);
  connect(&poll_timer_, &QTimer::timeout, this, &ComInterior::Poll);
  poll_timer_.start();
}

ComInterior::~ComInterior() {
  link_.Store();
  poll_timer_.stop();
}

void ComInterior::SetScriptStepRunner(ScriptStepRunner* runner) {
  pipeline_.SetScriptStepRunner(runner);
  link_.SetScriptStepRunner(runner);
}

void ComInterior::Poll() {
  link_.Poll();
}

void ComInterior::ReceiveChar(uint8_t ch) {
  pipeline_.HandleChar(ch, true);
}

void ComInterior::TypeChar(uint8_t ch) {
  pipeline_.HandleChar(ch, false);
}

// --- Surface ----------------------------------------------------------------------------

void ComInterior::RepaintAll() {
  pending_ = QRegion(rect());
  update();
}

void ComInterior::Repaint(const PixelRect& area) {
  const QRect r = QRect(area.x, area.y, area.width, area.height) & rect();
  if (r.isEmpty()) return;
  pending_ += r;
  update(r);
}

void ComInterior::ScrollUp(int pixels) {
  scroll(0, -pixels);
  // What was waiting to be painted has moved up with the pixels.
  pending_.translate(0, -pixels);
  pending_ &= QRegion(rect());
  if (!pending_.isEmpty()) update(pending_);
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
  pending_ -= event->region();

  const std::vector<TerminalViewModel::PaintRow> rows = view_.Paint();
  const int rowHeight = view_.RowHeight();
  painter.setFont(font_);
  painter.setPen(Qt::black);
  for (const TerminalViewModel::PaintRow& row : rows) {
    if (row.line < 0) continue;
    if (!event->rect().intersects(QRect(0, row.y, width(), rowHeight))) continue;
    DrawLine(painter, lines_.Line(row.line), row.y);
  }

  const TerminalViewModel::Caret& caret = view_.CaretState();
  if (caret.exists) painter.fillRect(caret.x, caret.y, kCaretWidth, kCaretHeight, Qt::black);
}

void ComInterior::DrawLine(QPainter& painter, const std::string& line, int y) const {
  // One character per cell of the font's advance, so the text ends where the buffer's width
  // says; a control character shows as an empty box in its cell.
  const std::array<QString, 256>& characters = AnsiCharacters();
  const int baseline = y + ascent_;
  const int boxHeight = std::max(1, view_.RowHeight() - 5);
  int x = 0;
  for (char c : line) {
    const QString& text = characters[static_cast<uint8_t>(c)];
    if (text.isEmpty() || !text.at(0).isPrint()) {
      painter.drawRect(x + 1, y + 2, std::max(1, advance_ - 3), boxHeight);
    } else if (c != ' ') {
      painter.drawText(x, baseline, text);
    }
    x += advance_;
  }
}

void ComInterior::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // Escape and the Alt combinations (the accelerators) belong to the main window.
  if (key == Qt::Key_Escape || (event->modifiers() & Qt::AltModifier) || key == Qt::Key_Delete) {
    event->ignore();
    return;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    TypeChar(kCarriageReturn);
    return;
  }
  if (key == Qt::Key_Backspace) {
    TypeChar(kBackspace);
    return;
  }
  const QString text = event->text();
  if (text.isEmpty()) {
    event->ignore();
    return;
  }
  for (char c : Utf8ToAnsi(text.toStdString())) TypeChar(static_cast<uint8_t>(c));
}

void ComInterior::mousePressEvent(QMouseEvent*) {
  setFocus(Qt::MouseFocusReason);
  // A click ends a dial that is waiting for the modem's answer.
  session_.Dialling = false;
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
