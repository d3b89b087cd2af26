// The callback TRANSFER uses when the caller gives none: it goes on at every point.
#pragma once

#include <cstdint>

namespace korvane {

bool DefaultCallback(int16_t progress);

}  // namespace korvane
