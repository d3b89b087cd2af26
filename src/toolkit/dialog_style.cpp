/*
 * Caps a few of the platform style's pixel metrics and makes the result the application's style,
 * together with the dialog face.
 */
#include "toolkit/dialog_style.h"

#include <QApplication>
#include <algorithm>

#include "toolkit/sans_serif_font.h"

namespace korvane {

namespace {
// Pixels round a push button's content.
constexpr int kButtonMargin = 2;
}  // namespace

DialogStyle::DialogStyle() = default;

int DialogStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                             const QWidget* widget) const {
  const int base = QProxyStyle::pixelMetric(metric, option, widget);
  switch (metric) {
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
      // The smaller value wins, so a platform whose marks are already tighter keeps them: 16
      // becomes 11, while 9 stays 9.
      return std::min(base, kMarkSize);
    case PM_RadioButtonLabelSpacing:
    case PM_CheckBoxLabelSpacing:
      return std::min(base, kLabelSpacing);
    case PM_ButtonMargin:
      return std::min(base, kButtonMargin);
    default:
      return base;
  }
}

void UseProgramStyle() {
  QApplication::setStyle(new DialogStyle);  // the application owns it
  InstallSansSerifFace();
}

}  // namespace korvane
