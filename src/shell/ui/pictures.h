// The program's pictures (icons, bitmaps, the start-up picture) by their resource names, such
// as "ICON_1", "BITMAP_2" or "1234". Every picture is looked up in one place, so the windows
// need not know where the pictures are kept.
#pragma once

#include <QPixmap>
#include <QString>

namespace korvane {

// The picture `name`; when it is missing, a plain stand-in of `fallbackSize` so that the
// layout stays as it would be with the picture.
QPixmap LoadPicture(const QString& name, QSize fallbackSize = QSize(32, 32));

}  // namespace korvane
