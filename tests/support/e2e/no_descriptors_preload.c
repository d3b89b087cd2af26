/* Preloaded into the real korvane program by an end-to-end test: from the moment the file named
 * by KORVANE_TEST_NO_DESCRIPTORS exists, every call of the program that would make a new file
 * descriptor fails with EMFILE, as when the process has used up its descriptors. Unlike a
 * lowered RLIMIT_NOFILE it leaves the sanitizers of a test build the one call they make
 * descriptors with, plain pipe() (UBSan's type check probes memory through a pipe), which
 * neither the program nor Qt uses; so the program's own handling of the failures is what the
 * test sees. Built without sanitizers, in C, with no state but the
 * flag file's name. */
#define _GNU_SOURCE /* NOLINT(bugprone-reserved-identifier): the C library asks for it */
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

static int Starved(void) {
  const char* flag = getenv("KORVANE_TEST_NO_DESCRIPTORS");
  return flag != NULL && *flag != '\0' && access(flag, F_OK) == 0;
}

#define NEXT(name) ((__typeof__(&(name)))dlsym(RTLD_NEXT, #name))
#define REFUSE()      \
  do {                \
    if (Starved()) {  \
      errno = EMFILE; \
      return -1;      \
    }                 \
  } while (0)

/* The mode of a call that may create a file. */
#define MODE_OF(flags, last)             \
  mode_t mode = 0;                       \
  if ((flags) & (O_CREAT | O_TMPFILE)) { \
    va_list args;                        \
    va_start(args, last);                \
    mode = va_arg(args, mode_t);         \
    va_end(args);                        \
  }

int open(const char* path, int flags, ...) {
  MODE_OF(flags, flags);
  REFUSE();
  return NEXT(open)(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  MODE_OF(flags, flags);
  REFUSE();
  return NEXT(open64)(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
  MODE_OF(flags, flags);
  REFUSE();
  return NEXT(openat)(dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
  MODE_OF(flags, flags);
  REFUSE();
  return NEXT(openat64)(dir, path, flags, mode);
}

int socket(int domain, int type, int protocol) {
  REFUSE();
  return NEXT(socket)(domain, type, protocol);
}

int socketpair(int domain, int type, int protocol, int fds[2]) {
  REFUSE();
  return NEXT(socketpair)(domain, type, protocol, fds);
}

int accept(int fd, struct sockaddr* address, socklen_t* length) {
  REFUSE();
  return NEXT(accept)(fd, address, length);
}

int accept4(int fd, struct sockaddr* address, socklen_t* length, int flags) {
  REFUSE();
  return NEXT(accept4)(fd, address, length, flags);
}

int pipe2(int fds[2], int flags) {
  REFUSE();
  return NEXT(pipe2)(fds, flags);
}

int eventfd(unsigned int initial, int flags) {
  REFUSE();
  return NEXT(eventfd)(initial, flags);
}

int epoll_create1(int flags) {
  REFUSE();
  return NEXT(epoll_create1)(flags);
}

int dup(int fd) {
  REFUSE();
  return NEXT(dup)(fd);
}
