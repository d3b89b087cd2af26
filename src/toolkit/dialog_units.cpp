#include "toolkit/dialog_units.h"

#include <QFontMetrics>
#include <QString>
#include <algorithm>

namespace korvane {

namespace {

// The average character width a dialog's units are based on: that of the 52 letters of the
// alphabet, rounded to the nearest pixel. The font's own average (QFontMetrics::
// averageCharWidth) comes from its tables and runs narrower than text in many faces, which
// left the dialogs' labels cut off.
int AlphabetAverageWidth(const QFontMetrics& metrics) {
  static const QString kLetters =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  const int letters = static_cast<int>(kLetters.size());
  return (metrics.horizontalAdvance(kLetters) + letters / 2) / letters;
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font)
    : char_width_(std::max(1, AlphabetAverageWidth(QFontMetrics(font)))),
      char_height_(std::max(1, QFontMetrics(font).height())) {}

}  // namespace korvane
