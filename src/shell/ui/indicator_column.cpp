/*
 * Draws the hook, connection and modem pictures from the session's state at the moment of
 * painting. Icons() chooses the pictures and their places, and paintEvent() draws them. ShowHook()
 * and ShowModem() mark areas for redrawing, so the session has to be changed before they are
 * called. The layout's places are in the parent's coordinates and are shifted by the column's
 * origin for drawing.
 */
#include "shell/ui/indicator_column.h"

#include <QMouseEvent>
#include <QPainter>

#include "pictures.h"
#include "toolkit/workspace_colour.h"

namespace korvane {

namespace {

// The ten indicator pictures.
const char* const kPictureNames[] = {"ICON_1",  "ICON_2",  "ICON_3",  "MODEM_1",   "MODEM_2",
                                     "MODEM_3", "MODEM_4", "CONNECT", "NOCONNECT", "CONNECTF"};

// The connection flash: how many times, and how long each flash picture stays.
constexpr int kFlashes = 4;
constexpr uint32_t kFlashMilliseconds = 100;

}  // namespace

IndicatorColumn::IndicatorColumn(SessionState& session, Clock& clock,
                                 std::function<void()> onHookClicked, QWidget* parent)
    : QWidget(parent),
      session_(session),
      clock_(clock),
      on_hook_clicked_(std::move(onHookClicked)) {
  setObjectName(QStringLiteral("IndicatorColumn"));
  // Qt leaves the background alone with this attribute, so paintEvent() has to fill the whole
  // exposed area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  for (const char* name : kPictureNames)
    pictures_[QString::fromLatin1(name)] = pictures::Load(name);
}

void IndicatorColumn::Place(const MainLayout& layout) {
  layout_ = layout;
  const LayoutRect& r = layout.indicatorColumn;
  // A negative width or height from the layout becomes 0.
  setGeometry(r.x, r.y, std::max(0, r.width), std::max(0, r.height));
  update();
}

// With the column at x = 600, a layout point at x = 610 becomes 10 here.
QPoint IndicatorColumn::Local(const LayoutPoint& p) const {
  return QPoint(p.x - layout_.indicatorColumn.x, p.y - layout_.indicatorColumn.y);
}

QRect IndicatorColumn::Local(const LayoutRect& r) const {
  return QRect(Local(LayoutPoint{r.x, r.y}), QSize(std::max(0, r.width), std::max(0, r.height)));
}

void IndicatorColumn::ShowHook() {
  update(Local(layout_.hookArea));
}

void IndicatorColumn::ShowModem() {
  const QRect connection = Local(layout_.connectionArea);
  if (session_.PortOpened && session_.Connected && session_.ConnectFresh) {
    // Cleared before the flashing, so a further call made during the waits would not start a
    // second flash.
    session_.ConnectFresh = false;
    for (int i = 0; i < kFlashes; ++i) {
      flash_showing_ = true;
      // repaint() draws immediately; update() would leave the drawing to the event loop, which
      // this loop holds up for at least 4 × 100 ms.
      repaint(connection);
      WaitMilliseconds(clock_, kFlashMilliseconds);
      flash_showing_ = false;
      repaint(connection);
    }
  }
  // Needed without a flash too: once the port is closed, Icons() names no connection or modem
  // picture and the redraw wipes the old ones.
  update(connection);
  // The modem picture reaches beyond its cleared area.
  update(QRect(Local(layout_.modemUpperIcon),
               QSize(kIconSize, layout_.modemLowerIcon.y + kIconSize - layout_.modemUpperIcon.y)));
}

// The connection state matters only while the port is open. Later entries are drawn over earlier
// ones.
std::vector<IndicatorColumn::Icon> IndicatorColumn::Icons() const {
  const auto at = [](const LayoutPoint& p) { return QPoint(p.x, p.y); };
  std::vector<Icon> icons;
  if (session_.OffHook) {
    icons.push_back({QStringLiteral("ICON_3"), at(layout_.hookUpperIcon)});
    icons.push_back({QStringLiteral("ICON_2"), at(layout_.hookLowerIcon)});
  } else {
    icons.push_back({QStringLiteral("ICON_1"), at(layout_.hookLowerIcon)});
  }
  if (session_.PortOpened) {
    QString connection = QStringLiteral("NOCONNECT");
    if (session_.Connected) {
      connection = flash_showing_ ? QStringLiteral("CONNECTF") : QStringLiteral("CONNECT");
    }
    icons.push_back({connection, at(layout_.connectionIcon)});
    icons.push_back({QStringLiteral("MODEM_1"), at(layout_.modemUpperIcon)});
    icons.push_back({QStringLiteral("MODEM_4"), at(layout_.modemLowerIcon)});
  }
  return icons;
}

void IndicatorColumn::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), QColor(kWorkspaceColour));
  for (const Icon& icon : Icons()) {
    const auto it = pictures_.find(icon.name);
    if (it == pictures_.end()) continue;
    painter.drawPixmap(icon.at - QPoint(layout_.indicatorColumn.x, layout_.indicatorColumn.y),
                       it->second);
  }
}

void IndicatorColumn::mousePressEvent(QMouseEvent* event) {
  // The event's position is relative to this widget but hookArea to the parent, so a press at (5,
  // 10) in a column at (600, 0) is tested as (605, 10).
  const QPoint at = event->position().toPoint() + pos();
  if (event->button() == Qt::LeftButton && layout_.hookArea.Contains(at.x(), at.y()) &&
      on_hook_clicked_) {
    on_hook_clicked_();
  }
  // The base class ignores the press, which passes it on to the parent, even after the callback
  // has run.
  QWidget::mousePressEvent(event);
}

}  // namespace korvane
