// A tty's speed in bits per second, beyond the speeds termios has constants for: termios2 with
// BOTHER carries any rate to the kernel and reads back the one the driver took. Kept apart from
// <termios.h>, whose struct termios clashes with the kernel's of the same name.
#pragma once

#include <cstdint>

namespace korvane {

// Sets the input and output speed of the tty at fd to `bitsPerSecond` as a rate of its own
// (BOTHER), leaving every other setting. False, with errno set, when the driver refuses it.
bool SetOtherRate(int fd, uint32_t bitsPerSecond);

// The output speed of the tty at fd in bits per second, as the driver holds it (whether it was
// set by a constant or as a rate of its own); 0 when it cannot be read.
uint32_t ReadLineRate(int fd);

}  // namespace korvane
