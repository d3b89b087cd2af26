#include "toolkit/sans_serif_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>
#include <cstdio>

namespace korvane {

namespace {

// Where Debian keeps the face's files: fonts-liberation2, then the older fonts-liberation.
constexpr const char* kFaceFiles[] = {
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
};

}  // namespace

QString InstallSansSerifFace() {
  const QString family = QString::fromLatin1(kSansSerifFamily);
  if (!QFontDatabase::families().contains(family)) {
    for (const char* file : kFaceFiles)
      QFontDatabase::addApplicationFont(QString::fromLatin1(file));
  }
  QString shown = QFontInfo(DialogFont()).family();
  if (shown != family) {
    std::fprintf(stderr,
                 "korvane: the dialog face %s (package fonts-liberation2) is not installed; the "
                 "dialogs use %s instead, and their texts may not fit\n",
                 kSansSerifFamily, shown.toUtf8().constData());
  }
  return shown;
}

QFont SansSerifFont(int pixels) {
  // Only the family is named (no list of families): a child's font that names its own family
  // (the directory's fixed-pitch list) must not inherit a list that would come before it. Where
  // the face is missing, fontconfig's aliases give one of the same widths, or its sans-serif.
  QFont font(QString::fromLatin1(kSansSerifFamily));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixels);
  return font;
}

QFont SansSerifFontOfHeight(int cellPixels) {
  QFont font = SansSerifFont(cellPixels);
  for (int pixels = cellPixels; pixels > 1; --pixels) {
    font.setPixelSize(pixels);
    if (QFontMetrics(font).height() <= cellPixels) break;
  }
  return font;
}

QFont DialogFont() {
  return SansSerifFont(kDialogFontPixels);
}

}  // namespace korvane
