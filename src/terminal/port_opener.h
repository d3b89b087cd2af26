// How the terminal session's serial link opens a port by name, with its two queue sizes: the
// comm driver's OpenComm, unless a test puts in another. The id it returns, or a negative IE_
// code.
#pragma once

#include <cstdint>
#include <functional>

namespace korvane {

using PortOpener = std::function<int16_t(const char* name, uint16_t inQueue, uint16_t outQueue)>;

}  // namespace korvane
