// Reading and writing file descriptors whole: a call interrupted by a signal is made again, and
// a short transfer goes on with the rest, so callers see only the end of the data, the end of
// the file or a real error.
#pragma once

#include <cerrno>
#include <cstddef>

namespace korvane {

// True for the errors after which a call on a non-blocking descriptor is simply made again
// (nothing to read or no room to write now, or a signal came).
inline bool IsTransientError(int err) {
  return err == EAGAIN || err == EWOULDBLOCK || err == EINTR;
}

// Calls `call` again for as long as it fails with EINTR; returns its last result.
template <typename Call>
auto RetryOnInterrupt(Call call) {
  for (;;) {
    auto result = call();
    if (!(result < 0 && errno == EINTR)) return result;
  }
}

// How much of a transfer was done, and the error (errno) that stopped it, 0 when none did.
struct IoTransfer {
  size_t bytes = 0;
  int error = 0;
};

// Reads until `count` bytes have come, the file ends (fewer bytes, error 0) or a read fails.
IoTransfer ReadFully(int fd, void* buffer, size_t count);

// Writes until all `count` bytes have gone or a write fails. A write that takes nothing counts
// as the error ENOSPC.
IoTransfer WriteFully(int fd, const void* buffer, size_t count);

}  // namespace korvane
