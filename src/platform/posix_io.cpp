/*
 * Both loops move on by what each call transferred and keep that count when an error stops them,
 * so a failed result can still hold a partial transfer.
 */
#include "platform/posix_io.h"

#include <unistd.h>

namespace korvane {

IoTransfer ReadFully(int fd, void* buffer, size_t count) {
  auto* bytes = static_cast<char*>(buffer);
  IoTransfer done;
  while (done.bytes < count) {
    const ssize_t n =
        RetryOnInterrupt([&] { return ::read(fd, bytes + done.bytes, count - done.bytes); });
    if (n < 0) {
      done.error = errno;
      break;
    }
    if (n == 0) break;
    done.bytes += static_cast<size_t>(n);
  }
  return done;
}

IoTransfer WriteFully(int fd, const void* buffer, size_t count) {
  const auto* bytes = static_cast<const char*>(buffer);
  IoTransfer done;
  while (done.bytes < count) {
    const ssize_t n =
        RetryOnInterrupt([&] { return ::write(fd, bytes + done.bytes, count - done.bytes); });
    if (n <= 0) {
      // A write that returns 0 sets no errno, and without this exit the loop could spin.
      done.error = n < 0 ? errno : ENOSPC;
      break;
    }
    done.bytes += static_cast<size_t>(n);
  }
  return done;
}

}  // namespace korvane
