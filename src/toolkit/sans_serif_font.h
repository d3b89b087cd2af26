// The plain sans-serif face that stands for the old system's "HELV" font wherever a window
// asks for it by name, at a given pixel height.
#pragma once

#include <QFont>

namespace korvane {

QFont SansSerifFont(int pixels);

}  // namespace korvane
