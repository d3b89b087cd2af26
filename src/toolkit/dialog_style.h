// The program's widget style: the platform's own, with the small marks and narrow gaps the old
// dialog tables were drawn for. A radio button's or check box's mark is as small as the old
// system's and its text starts a few pixels after it, and a push button keeps a narrow margin
// round its text, so that the labels of the tables' narrow controls ("COM 1", "115200",
// "ungerade") fit their places in the dialog face.
#pragma once

#include <QProxyStyle>

namespace korvane {

class DialogStyle final : public QProxyStyle {
 public:
  // The side of a radio button's or check box's mark, and the gap after it.
  static constexpr int kMarkSize = 11;
  static constexpr int kLabelSpacing = 2;

  DialogStyle();
  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
};

// Gives the application (which must exist) the program's style and the dialog face.
void UseProgramStyle();

}  // namespace korvane
