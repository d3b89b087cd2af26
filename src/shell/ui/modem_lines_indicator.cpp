/*
 * Polls the port by timer and paints from a stored copy of what it read. Refresh is the only place
 * that changes lines_, and it asks for a repaint only when the new reading differs, so a quiet
 * line costs no drawing. paintEvent never touches the port.
 */
#include "shell/ui/modem_lines_indicator.h"

#include <QPaintEvent>
#include <QPainter>

#include "toolkit/workspace_colour.h"

namespace korvane {

namespace {

// The height of one line's name, and the grey of a line that is off.
constexpr int kRowHeight = 14;
constexpr QRgb kOffColour = 0x909090;

}  // namespace

ModemLinesIndicator::ModemLinesIndicator(const SessionState& session, QWidget* parent)
    : QWidget(parent), session_(session) {
  setObjectName(QStringLiteral("ModemLines"));
  // Clicks pass through to the widget beneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  connect(&timer_, &QTimer::timeout, this, &ModemLinesIndicator::Refresh);
  timer_.start(kReadMilliseconds);
}

void ModemLinesIndicator::Place(const MainLayout& layout) {
  const LayoutRect& r = layout.modemLinesArea;
  // A layout for a very small window may give negative sizes; they become 0.
  setGeometry(r.x, r.y, std::max(0, r.width), std::max(0, r.height));
  update();
}

void ModemLinesIndicator::Refresh() {
  const bool usable = session_.PortOpened && !session_.PortFailed;
  // Without a usable port the list is empty, which also wipes the names drawn earlier.
  std::vector<ModemLine> lines =
      usable ? ReadModemLines(session_.CommId) : std::vector<ModemLine>{};
  if (lines == lines_) return;
  lines_ = std::move(lines);
  update();
}

void ModemLinesIndicator::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), QColor(kWorkspaceColour));
  QFont bold = font();
  bold.setBold(true);
  painter.setFont(bold);
  // Rows follow the order of the list, 14 pixels each: the third name starts at y = 28.
  int y = 0;
  for (const ModemLine& line : lines_) {
    painter.setPen(line.on ? QColor(Qt::black) : QColor(kOffColour));
    painter.drawText(
        QRect(0, y, width(), kRowHeight), Qt::AlignHCenter | Qt::AlignVCenter,
        QString::fromLatin1(line.name.data(), static_cast<qsizetype>(line.name.size())));
    y += kRowHeight;
  }
}

}  // namespace korvane
