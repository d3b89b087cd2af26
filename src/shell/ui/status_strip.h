// The background picture of the status strip along the bottom of the main window: built for
// the window's width from the 64 x 20 picture "BITMAP_2" (its five left columns, its middle
// stretched, its five right columns) and rebuilt on every size change.
#pragma once

#include <QPixmap>

namespace korvane {

// The strip, width x 20, from `source` (64 x 20). An empty picture for a width below 1.
QPixmap BuildStripPicture(const QPixmap& source, int width);

}  // namespace korvane
