// The texts the flood benchmarks send: plain terminal lines, and bulletin-board screens full of
// escape sequences for the ANSI display.
#pragma once

#include <cstddef>
#include <string>

// Lines of 78 printable characters ended by CR LF, `bytes` long at most (one line at least).
std::string FloodText(size_t bytes);

// Bulletin-board screens in colours, with boxes, blocks and cursor moves, `bytes` long at most
// (one screen at least).
std::string AnsiFloodText(size_t bytes);
