#include "toolkit/dialog_units.h"

#include <QFontMetrics>
#include <algorithm>

namespace korvane {

DialogUnits::DialogUnits(const QFont& font)
    : char_width_(std::max(1, QFontMetrics(font).averageCharWidth())),
      char_height_(std::max(1, QFontMetrics(font).height())) {}

}  // namespace korvane
