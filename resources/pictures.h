// The program's pictures: the icons, bitmaps and the cursor of korvane.qrc, reached by their
// resource names below ":/pictures/" (":/pictures/ICON_1", ":/pictures/1234", ...). Every
// window looks its pictures up here. The pictures themselves are XPM files drawn by
// tools/draw_pictures.py.
#pragma once

#include <QCursor>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace korvane::pictures {

// The resource folder every picture lives in.
inline constexpr char kPrefix[] = ":/pictures/";

// Where the "HAND" cursor points: the tip of its index finger.
inline constexpr int kHandHotX = 12;
inline constexpr int kHandHotY = 0;

// ":/pictures/" followed by the resource name as stored, e.g. Path("MODEM_1").
QString Path(const char* name);

// The picture `name`; when it is missing, a plain stand-in of `fallbackSize` (a frame with a
// cross), so that the layout stays as it would be with the picture. Needs a QGuiApplication.
QPixmap Load(const char* name, QSize fallbackSize = QSize(32, 32));

// The palette's cursor made from "HAND" with its hot spot; needs a QGuiApplication.
QCursor HandCursor();

// Registers the resource data. Linking korvane_resources already does this when the program
// starts; the call is for code that wants to be sure (it may be made any number of times).
void Init();

}  // namespace korvane::pictures
