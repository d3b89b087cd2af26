#include "toolkit/fixed_pitch_font.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QRawFont>
#include <QStringList>

namespace korvane {

namespace {

constexpr char16_t kFirstPrintable = 0x20;
constexpr char16_t kLastAscii = 0x7E;
constexpr char16_t kFirstLatin1Sign = 0xA0;
constexpr char16_t kLastLatin1 = 0xFF;

}  // namespace

bool HasEqualAdvances(const QFont& font) {
  const QFontMetricsF metrics(font);
  const QRawFont raw = QRawFont::fromFont(font);
  const qreal advance = metrics.horizontalAdvance(QLatin1Char('M'));
  if (advance <= 0) return false;
  const auto same = [&](char16_t c) { return metrics.horizontalAdvance(QChar(c)) == advance; };
  for (char16_t c = kFirstPrintable; c <= kLastAscii; ++c) {
    if (!metrics.inFont(QChar(c)) || !same(c)) return false;
  }
  for (char16_t c = kFirstLatin1Sign; c <= kLastLatin1; ++c) {
    // A character the face lacks comes from another face: not this face's to measure.
    if (raw.isValid() && !raw.supportsCharacter(QChar(c))) continue;
    if (!same(c)) return false;
  }
  return true;
}

QFont FixedPitchFont(const QFont& preferred) {
  if (HasEqualAdvances(preferred)) return preferred;
  // The faces that say they are fixed-pitch first, then every other one.
  QStringList claimed;
  QStringList others;
  for (const QString& family : QFontDatabase::families()) {
    (QFontDatabase::isFixedPitch(family) ? claimed : others).append(family);
  }
  for (const QStringList* families : {&claimed, &others}) {
    for (const QString& family : *families) {
      QFont candidate = preferred;
      candidate.setFamilies({family});
      if (HasEqualAdvances(candidate)) return candidate;
    }
  }
  return preferred;  // none is: the painters still put every character in its cell
}

QFont FixedPitchFont() {
  return FixedPitchFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

}  // namespace korvane
