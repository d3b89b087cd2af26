// The program's widget style: the platform's own, with the gaps the old dialog tables were
// drawn for. A radio button's or check box's text starts a few pixels after its mark, and a
// push button keeps a narrow margin round its picture and text, so the labels of the tables'
// narrow controls ("COM 1", "115200", "ungerade", "Abbrechen") fit their places.
#pragma once

#include <QProxyStyle>

namespace korvane {

class DialogStyle final : public QProxyStyle {
 public:
  DialogStyle();
  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
};

}  // namespace korvane
