/* An LD_PRELOAD shim for the lrzsz programs of the transfer benchmarks: their input flushes do
 * nothing and their output flushes wait until the output has gone (tcdrain). rx flushes its
 * input right after each ACK; on a pseudo-terminal a quick sender's next block is often there
 * already and is thrown away, and rx then waits for a time-out and asks again. That race says
 * nothing of either engine, so the benchmarks take it out of both ends' way.
 *
 * Covered: tcflush, the TCFLSH ioctl, and tcsetattr with TCSAFLUSH (which drops the input too:
 * it becomes TCSADRAIN). Everything else goes to the C library unchanged. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdarg.h>
#include <sys/ioctl.h>
#include <termios.h>

/* Drops nothing of the input; lets the output drain instead of throwing it away. */
static int NoPurge(int fd, int queue) {
  if (queue == TCIFLUSH) return 0;
  return tcdrain(fd);
}

int tcflush(int fd, int queue) {
  return NoPurge(fd, queue);
}

int tcsetattr(int fd, int when, const struct termios* settings) {
  typedef int (*Next)(int, int, const struct termios*);
  static Next next;
  if (!next) next = (Next)dlsym(RTLD_NEXT, "tcsetattr");
  if (!next) return -1;
  return next(fd, when == TCSAFLUSH ? TCSADRAIN : when, settings);
}

int ioctl(int fd, unsigned long request, ...) {
  typedef int (*Next)(int, unsigned long, void*);
  static Next next;
  va_list args;
  va_start(args, request);
  void* argument = va_arg(args, void*);
  va_end(args);
  if (request == TCFLSH) return NoPurge(fd, (int)(long)argument);
  if (!next) next = (Next)dlsym(RTLD_NEXT, "ioctl");
  if (!next) return -1;
  return next(fd, request, argument);
}
