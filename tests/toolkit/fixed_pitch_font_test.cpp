#include "toolkit/fixed_pitch_font.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QString>

#include "support/qt_app.h"

namespace korvane {
namespace {

// Text of different characters lines up in columns: ten of each take the same width.
void ExpectColumnsLineUp(const QFont& font) {
  const QFontMetrics metrics(font);
  const int width = metrics.horizontalAdvance(QString(10, QLatin1Char('M')));
  for (const char* text :
       {"iiiiiiiiii", "WWWWWWWWWW", "..........", "0123456789",
        "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\x84\xC3\x96\xC3\x9C\xC2\xB0\xC2\xA7\xC3\xA9"}) {
    EXPECT_EQ(metrics.horizontalAdvance(QString::fromUtf8(text)), width)
        << text << " in " << QFontInfo(font).family().toStdString();
  }
}

// Whatever the desktop calls monospace (on some it is a face fontconfig does not mark as
// fixed-pitch), the program's face puts every character in a cell of the same width.
TEST(FixedPitchFontTest, TheFaceForColumnsGivesEveryCharacterTheSameAdvance) {
  testing::TestApp();
  const QFont font = FixedPitchFont();
  EXPECT_TRUE(HasEqualAdvances(font)) << QFontInfo(font).family().toStdString();
  ExpectColumnsLineUp(font);
}

// A desktop whose monospace face is not one: another face is taken, at the same size.
TEST(FixedPitchFontTest, AProportionalFaceGivesWayToOneWithEqualAdvances) {
  testing::TestApp();
  QFont proportional;
  bool found = false;
  for (const QString& family : QFontDatabase::families()) {
    QFont candidate(family, 11);
    if (QFontInfo(candidate).family() == family && !HasEqualAdvances(candidate)) {
      proportional = candidate;
      found = true;
      break;
    }
  }
  if (!found) GTEST_SKIP() << "no proportional face installed";
  const QFont chosen = FixedPitchFont(proportional);
  EXPECT_NE(QFontInfo(chosen).family(), QFontInfo(proportional).family());
  EXPECT_EQ(chosen.pointSize(), 11);
  EXPECT_TRUE(HasEqualAdvances(chosen));
  ExpectColumnsLineUp(chosen);
}

}  // namespace
}  // namespace korvane
