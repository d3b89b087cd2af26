// The status strip along the bottom of the main window: its background picture, built for the
// strip's width from the 64 x 20 picture "BITMAP_2" (its five left columns, its middle
// stretched, its five right columns), the two separators "BITMAP_1" and the three text fields:
// the capture file, the running script, and the modem result or the progress of a transfer.
// The fields are drawn from the session as it is when they are painted, so a field never shows
// a state that has ended. The one exception is a transfer's status field: what a transfer's
// notice (its progress, or the result text it carried) put there is taken when the notice
// comes and stays until the next notice, so the result is still shown once the transfer is
// over, as it is on a strip that draws at the notice. A transfer's progress comes with every
// block, many hundreds a second: the text is taken at once, but drawn at most once a frame,
// which the eye cannot tell from drawing every value and which leaves the line its time.
#pragma once

#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>

#include "session/capture.h"
#include "session/notices.h"
#include "session/session_state.h"

namespace korvane {

// The strip's background, width x 20, from `source` (64 x 20). An empty picture for a width
// below 1.
QPixmap BuildStripPicture(const QPixmap& source, int width);

class StatusStrip final : public QWidget {
 public:
  // The session and the capture are read at every paint; both must outlive the strip.
  StatusStrip(const SessionState& session, const CaptureState& capture, QWidget* parent);

  // How often a transfer's progress is drawn at the most, in milliseconds (one frame).
  static constexpr int kProgressFrameInterval = 16;

  // Redraws the text fields for a redraw caused by `cause` (ShowHint, XferInfo with the
  // progress value, XferText with the progress text, ShowResult with the result text; the
  // texts are copied here).
  void ShowTexts(const Notice& cause);

  // What the three fields show now, in UTF-8; empty for a field the width leaves out.
  struct Fields {
    QString capture;
    QString script;
    QString status;
  };
  Fields CurrentFields() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  const SessionState& session_;
  const CaptureState& capture_;
  QPixmap source_;
  QPixmap separator_;
  QPixmap background_;
  // The status field the last redraw's notice left when that was a transfer's; otherwise the
  // field is drawn from the session.
  std::optional<std::string> transfer_status_;
  QTimer progress_frame_;  // runs while a progress value waits for its frame
};

}  // namespace korvane
