/*
 * Builds the palette from two child widgets: a caption that moves the whole palette, and a cell
 * area that paints the commands and begins drags. A left press on a cell calls StartDrag on the
 * target; the moves and the release that follow are passed on in screen coordinates, but only
 * while the target reports a drag. The drag's state lives in the target, whereas the caption keeps
 * its own grab point and flag. Painting and pressing both take their positions from CellRect.
 */
#include "script/ui/statement_window.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "pictures.h"
#include "script/statement_palette.h"
#include "toolkit/workspace_colour.h"

namespace korvane {

namespace {
// The caption's colours, those of an active window's title.
const QColor kCaptionColour(0x00, 0x00, 0x80);
const QColor kCaptionText(0xFF, 0xFF, 0xFF);
constexpr int kCellBorder = 2;
}  // namespace

// The caption: the title on the caption colour; dragging it moves the palette within its
// parent, whole.
class StatementWindow::CaptionBar final : public QWidget {
 public:
  explicit CaptionBar(StatementWindow& palette) : QWidget(&palette), palette_(palette) {
    setObjectName(QStringLiteral("Caption"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), kCaptionColour);
    painter.setPen(kCaptionText);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.drawText(rect(), Qt::AlignCenter, QString::fromUtf8(kTitle));
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    // Screen position minus the palette's position in its parent: this difference stays constant
    // during the move, so no mapping between the two systems is needed. Pressed at (500, 300) with
    // the palette at (10, 20), it is (490, 280); the mouse at (505, 300) then gives (15, 20).
    grab_ = event->globalPosition().toPoint() - palette_.pos();
    moving_ = true;
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!moving_ || palette_.parentWidget() == nullptr) return;
    const QSize space = palette_.parentWidget()->size();
    QPoint to = event->globalPosition().toPoint() - grab_;
    // The upper bound must not fall below 0, as std::clamp requires ordered bounds. The palette is
    // 76 wide: in a space of 90, x runs from 0 to 14; in one of 60, the bound would be -16, so max
    // makes it 0 and the palette stays at the left edge.
    to.setX(std::clamp(to.x(), 0, std::max(0, space.width() - palette_.width())));
    to.setY(std::clamp(to.y(), 0, std::max(0, space.height() - palette_.height())));
    palette_.move(to);
  }
  void mouseReleaseEvent(QMouseEvent*) override { moving_ = false; }

 private:
  StatementWindow& palette_;
  QPoint grab_;
  bool moving_ = false;
};

// The cells: a press picks up the command under it.
class StatementWindow::Cells final : public QWidget {
 public:
  explicit Cells(StatementWindow& palette) : QWidget(&palette), palette_(palette) {
    setObjectName(QStringLiteral("Cells"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(pictures::HandCursor());
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(kWorkspaceColour));
    for (int code = 0; code < kStatementKindCount; ++code) {
      const auto kind = static_cast<StatementKind>(code);
      const QRect cell = CellRect(kind);
      painter.fillRect(cell, Qt::black);
      // Painting white over black, inset on each side, leaves a black ring kCellBorder pixels
      // wide.
      painter.fillRect(cell.adjusted(kCellBorder, kCellBorder, -kCellBorder, -kCellBorder),
                       Qt::white);
      painter.drawPixmap(cell.topLeft() + QPoint(palette::kIconOffset, palette::kIconOffset),
                         palette_.icons_.Of(kind));
    }
  }
  void mousePressEvent(QMouseEvent* event) override {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    const std::optional<StatementKind> kind = palette::KindAt(at.x(), at.y());
    // A press that hits no cell starts nothing.
    if (!kind) return;
    // The drag starts from the icon's top-left corner, at the same offset as in paintEvent, and
    // not from the mouse position that MoveDrag and EndDrag receive.
    const QPoint icon =
        CellRect(*kind).topLeft() + QPoint(palette::kIconOffset, palette::kIconOffset);
    palette_.target_.StartDrag(*kind, mapToGlobal(icon));
  }
  // The cells hold the mouse while its button is down: a drag's moves and its end arrive here
  // wherever the mouse is, and go to the frame.
  void mouseMoveEvent(QMouseEvent* event) override {
    // The button may have gone down where no drag began, so the target is asked first.
    if (palette_.target_.Dragging()) palette_.target_.MoveDrag(event->globalPosition().toPoint());
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (palette_.target_.Dragging()) palette_.target_.EndDrag(event->globalPosition().toPoint());
  }

 private:
  StatementWindow& palette_;
};

StatementWindow::StatementWindow(QWidget* space, PaletteDragTarget& target)
    : QWidget(space), target_(target) {
  setObjectName(QStringLiteral("StatementWindow"));
  setWindowTitle(QString::fromUtf8(kTitle));
  setFixedSize(kSize);
  caption_ = new CaptionBar(*this);
  caption_->setGeometry(0, 0, kSize.width(), kCaptionHeight);
  client_ = new Cells(*this);
  // The cells get what the caption leaves of the fixed height: 132 - 18 = 114 pixels.
  client_->setGeometry(0, kCaptionHeight, kSize.width(), kSize.height() - kCaptionHeight);
  setFocusPolicy(Qt::NoFocus);
}

QRect StatementWindow::CellRect(StatementKind kind) {
  const palette::Cell cell = palette::CellOf(kind);
  return QRect(palette::kCellPitch * cell.column, palette::kCellPitch * cell.row,
               palette::kCellSize, palette::kCellSize);
}

}  // namespace korvane
