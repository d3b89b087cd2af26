/*
 * Paints the strip in layers: a background cached per width, the separators, then the text boxes.
 * A notice reaches ShowTexts, which keeps or drops the transfer's text and asks for a repaint, at
 * once or through the frame timer. paintEvent then gets its texts from CurrentFields, which reads
 * the session and the capture afresh, and both take what is shown from the same layout
 * calculation.
 */
#include "shell/ui/status_strip.h"

#include <QFontMetrics>
#include <QPainter>
#include <variant>

#include "pictures.h"
#include "platform/charset.h"
#include "shell/main_layout.h"
#include "shell/status_text.h"
#include "toolkit/workspace_colour.h"

namespace korvane {

namespace {

// The parts of "BITMAP_2" the background is made of.
constexpr int kEndWidth = 5;
constexpr QRect kLeftEnd(0, 0, kEndWidth, kStripHeight);
// Columns 6 to 25 of the source; column 5 and columns 26 to 58 are not used.
constexpr QRect kMiddle(6, 0, 20, kStripHeight);
constexpr QRect kRightEnd(59, 0, kEndWidth, kStripHeight);
constexpr QSize kSourceSize(64, kStripHeight);
constexpr QSize kSeparatorSize(10, kStripHeight);

QString FromAnsi(std::string_view text) {
  return QString::fromStdString(AnsiToUtf8(text));
}

}  // namespace

// The middle is stretched up to the right edge and the right end is drawn over it, so the order
// matters. At width 100 the left end fills columns 0 to 4, the middle 5 to 99, and the right end
// then covers 95 to 99.
QPixmap BuildStripPicture(const QPixmap& source, int width) {
  if (width < 1) return {};
  QPixmap strip(width, kStripHeight);
  strip.fill(QColor(kWorkspaceColour));
  QPainter painter(&strip);
  painter.drawPixmap(QRect(0, 0, kEndWidth, kStripHeight), source, kLeftEnd);
  if (width > kEndWidth) {
    painter.drawPixmap(QRect(kEndWidth, 0, width - kEndWidth, kStripHeight), source, kMiddle);
  }
  painter.drawPixmap(QRect(width - kEndWidth, 0, kEndWidth, kStripHeight), source, kRightEnd);
  return strip;
}

StatusStrip::StatusStrip(const SessionState& session, const CaptureState& capture, QWidget* parent)
    : QWidget(parent),
      session_(session),
      capture_(capture),
      source_(pictures::Load("BITMAP_2", kSourceSize)),
      separator_(pictures::Load("BITMAP_1", kSeparatorSize)) {
  setObjectName(QStringLiteral("StatusStrip"));
  // Qt erases nothing before a paint, so the background picture has to cover the strip.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  progress_frame_.setSingleShot(true);
  progress_frame_.setInterval(kProgressFrameInterval);
  connect(&progress_frame_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void StatusStrip::ShowTexts(const Notice& cause) {
  const bool progress =
      std::holds_alternative<XferInfo>(cause) || std::holds_alternative<XferText>(cause);
  if (progress || std::holds_alternative<ShowResult>(cause)) {
    transfer_status_ = StatusFieldText(session_, cause);
  } else {
    // Any other notice ends the kept transfer text, and the field follows the session again.
    transfer_status_.reset();
  }
  if (progress) {
    // A running timer is not restarted: blocks arriving faster than the interval would otherwise
    // put the drawing off for as long as they came.
    if (!progress_frame_.isActive()) progress_frame_.start();
    return;
  }
  // This repaint shows the newest texts, so a waiting progress frame is no longer needed.
  progress_frame_.stop();
  update();
}

StatusStrip::Fields StatusStrip::CurrentFields() const {
  // The strip spans the whole client width; its fields depend on that width alone.
  const MainLayout layout = ComputeMainLayout(width(), kStripHeight);
  const QFontMetrics metrics(font());
  // Measures in the strip's own font and after the same conversion as the drawn text, so the
  // widths agree with paintEvent.
  const TextMeasure measure = [&metrics](std::string_view text) {
    return metrics.horizontalAdvance(FromAnsi(text));
  };
  Fields fields;
  if (layout.captureFieldShown) {
    fields.capture = FromAnsi(CaptureFieldText(capture_.Logging, capture_.LogFileName, measure));
  }
  if (layout.scriptFieldShown) fields.script = FromAnsi(ScriptFieldText(session_, measure));
  if (layout.statusFieldShown) {
    fields.status =
        FromAnsi(transfer_status_ ? *transfer_status_ : StatusFieldText(session_, ShowHint{}));
  }
  return fields;
}

void StatusStrip::resizeEvent(QResizeEvent*) {
  background_ = BuildStripPicture(source_, width());
}

void StatusStrip::paintEvent(QPaintEvent*) {
  const MainLayout layout = ComputeMainLayout(width(), kStripHeight);
  QPainter painter(this);
  painter.drawPixmap(0, 0, background_);
  if (layout.firstSeparatorShown) painter.drawPixmap(layout.firstSeparator.x, 0, separator_);
  if (layout.secondSeparatorShown) painter.drawPixmap(layout.secondSeparator.x, 0, separator_);

  // The text fields: black on a grey box exactly as wide as the text.
  const Fields fields = CurrentFields();
  const QFontMetrics metrics(font());
  const auto drawField = [&](const QString& text, const LayoutPoint& at) {
    const int textWidth = metrics.horizontalAdvance(text);
    // Also skips a field the width leaves out, whose text is empty and has no advance.
    if (textWidth <= 1) return;
    // The layout counts y from the top of the client area, the painter from the top of the strip.
    const QRect box(at.x, at.y - layout.strip.y, textWidth, kStatusTextHeight);
    painter.fillRect(box, QColor(kWorkspaceColour));
    painter.setPen(Qt::black);
    painter.save();
    painter.setClipRect(box);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter.restore();
  };
  drawField(fields.capture, layout.captureField);
  drawField(fields.script, layout.scriptField);
  drawField(fields.status, layout.statusField);
}

}  // namespace korvane
