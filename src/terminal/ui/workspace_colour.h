// The program's workspace colour: the background of the terminal window and of every other
// place that is erased in the colour of the application workspace. Light, so that black text
// reads well on it.
#pragma once

#include <QColor>

namespace korvane {

inline constexpr QRgb kWorkspaceColour = qRgb(0xC0, 0xC0, 0xC0);

}  // namespace korvane
