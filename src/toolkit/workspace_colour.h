// The program's window grey: the colour of the application workspace, the background of the
// terminal window, the main window and every place that is erased in that colour, and the light
// grey of the status strip's text boxes. One light grey, so that black text reads well on it.
#pragma once

#include <QColor>

namespace korvane {

inline constexpr QRgb kWorkspaceColour = qRgb(0xC0, 0xC0, 0xC0);

}  // namespace korvane
