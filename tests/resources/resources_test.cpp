// The pictures as the program loads them from its resources: every one is there under its
// stored name, at its size, with at most 16 colours, and the indicator pictures fit together
// the way the main window draws them over each other.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QStringList>
#include <memory>

#include "pictures.h"

namespace korvane {
namespace {

struct Picture {
  const char* name;
  int width;
  int height;
};

constexpr Picture kPictures[] = {
    {"ICON_1", 32, 32},    {"ICON_2", 32, 32},      {"ICON_3", 32, 32},   {"MODEM_1", 32, 32},
    {"MODEM_2", 32, 32},   {"MODEM_3", 32, 32},     {"MODEM_4", 32, 32},  {"CONNECT", 32, 32},
    {"NOCONNECT", 32, 32}, {"CONNECTF", 32, 32},    {"BITMAP_1", 10, 20}, {"BITMAP_2", 64, 20},
    {"1234", 215, 219},    {"APPLICATION", 32, 32}, {"DELAY", 32, 32},    {"WAITFOR", 32, 32},
    {"PUTSTR", 32, 32},    {"STARTLOG", 32, 32},    {"STOPLOG", 32, 32},  {"EMPTY", 32, 32},
    {"POINTTO", 32, 32},   {"HAND", 32, 32},        {"CHECK", 16, 16},    {"CROSS", 16, 16},
};

QImage Load(const char* name) {
  return QImage(pictures::Path(name)).convertToFormat(QImage::Format_ARGB32);
}

bool Drawn(const QImage& image, int x, int y) {
  return qAlpha(image.pixel(x, y)) != 0;
}

TEST(Pictures, EachLoadsByItsNameAtItsSizeWithAtMostSixteenColours) {
  for (const Picture& p : kPictures) {
    SCOPED_TRACE(p.name);
    const QImage image = Load(p.name);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), p.width);
    EXPECT_EQ(image.height(), p.height);
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    EXPECT_LE(colours.size(), 16);
  }
}

TEST(Pictures, TheResourceFolderHoldsExactlyTheListedPictures) {
  QStringList expected;
  for (const Picture& p : kPictures) expected << QString::fromLatin1(p.name);
  QStringList stored = QDir(QStringLiteral(":/pictures")).entryList();
  expected.sort();
  stored.sort();
  EXPECT_EQ(stored, expected);
}

// The main window draws these with transparency and clears only its areas between draws
// (hook area y H-85..H-35, modem band H-120..H-90), so pixels outside them must not change.
TEST(Pictures, IndicatorPicturesLeaveNoStalePixelsBetweenDraws) {
  // ICON_1 and ICON_2 share the place at H-55; rows 20 and on lie below the hook area.
  const QImage on_hook = Load("ICON_1");
  const QImage off_hook = Load("ICON_2");
  for (int y = 20; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      EXPECT_EQ(on_hook.pixel(x, y), off_hook.pixel(x, y)) << "at " << x << ", " << y;

  // The flash is drawn over CONNECT and CONNECT again over it, without clearing.
  const QImage connect = Load("CONNECT");
  const QImage flash = Load("CONNECTF");
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (Drawn(flash, x, y)) {
        EXPECT_TRUE(Drawn(connect, x, y)) << "at " << x << ", " << y;
      }

  // MODEM_1 at H-125 and MODEM_4 at H-95 may draw only inside the band H-120..H-90.
  const QImage upper = Load("MODEM_1");
  const QImage lower = Load("MODEM_4");
  for (int x = 0; x < 32; ++x) {
    for (int y = 0; y < 5; ++y) EXPECT_FALSE(Drawn(upper, x, y)) << "MODEM_1 at " << x << ", " << y;
    for (int y = 5; y < 32; ++y)
      EXPECT_FALSE(Drawn(lower, x, y)) << "MODEM_4 at " << x << ", " << y;
  }
}

TEST(Pictures, HandCursorPointsWithItsFingertip) {
  int argc = 1;
  char name[] = "resources_test";
  char* argv[] = {name, nullptr};
  auto app = std::make_unique<QGuiApplication>(argc, argv);
  pictures::Init();  // a second registration is harmless
  const QCursor cursor = pictures::HandCursor();
  EXPECT_EQ(cursor.hotSpot(), QPoint(pictures::kHandHotX, pictures::kHandHotY));
  const QImage hand = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(hand.size(), QSize(32, 32));
  EXPECT_TRUE(Drawn(hand, pictures::kHandHotX, pictures::kHandHotY));
  for (int x = 0; x < 32; ++x)
    if (x != pictures::kHandHotX) {
      EXPECT_FALSE(Drawn(hand, x, 0)) << "at " << x;
    }
}

}  // namespace
}  // namespace korvane
