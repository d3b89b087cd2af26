#include "toolkit/dialog_style.h"

#include <algorithm>

namespace korvane {

namespace {
// Pixels between a mark and its text, and round a push button's content.
constexpr int kLabelSpacing = 3;
constexpr int kButtonMargin = 2;
}  // namespace

DialogStyle::DialogStyle() = default;

int DialogStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                             const QWidget* widget) const {
  const int base = QProxyStyle::pixelMetric(metric, option, widget);
  switch (metric) {
    case PM_RadioButtonLabelSpacing:
    case PM_CheckBoxLabelSpacing:
      return std::min(base, kLabelSpacing);
    case PM_ButtonMargin:
      return std::min(base, kButtonMargin);
    default:
      return base;
  }
}

}  // namespace korvane
