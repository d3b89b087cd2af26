// termios2 through its ioctls. <sys/ioctl.h> is left out too: it brings the glibc termios
// types with it; the ioctl declaration below is the one the C library exports.

#include "platform/serial_rate.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept;

namespace korvane {

bool SetOtherRate(int fd, uint32_t bitsPerSecond) {
  termios2 t{};
  if (ioctl(fd, TCGETS2, &t) != 0) return false;
  t.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
  t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  t.c_ospeed = bitsPerSecond;
  t.c_ispeed = bitsPerSecond;
  return ioctl(fd, TCSETS2, &t) == 0;
}

uint32_t ReadLineRate(int fd) {
  termios2 t{};
  if (ioctl(fd, TCGETS2, &t) != 0) return 0;
  return t.c_ospeed;
}

}  // namespace korvane
