/*
 * Copies a file to a free name beside it, trying numbered names until one can be created. A copy
 * counts only when it was written, synced and closed without error; otherwise the partial file is
 * removed and nothing is returned.
 */
#include "persist/damaged_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix_io.h"

namespace korvane {

namespace {

constexpr const char* kDamagedSuffix = ".defekt";
constexpr int kMaxCopies = 1000;
constexpr size_t kCopyChunk = size_t{64} * 1024;

// Copies everything from one descriptor to the other; false on any failure.
bool CopyAll(int from, int to) {
  char buffer[kCopyChunk];
  for (;;) {
    const IoTransfer read = ReadFully(from, buffer, sizeof buffer);
    if (read.error != 0) return false;
    if (WriteFully(to, buffer, read.bytes).error != 0) return false;
    // A short read marks the end: 100 KiB takes reads of 64 and 36. A file of exactly 128 KiB
    // needs a third read of 0 bytes.
    if (read.bytes < sizeof buffer) return true;
  }
}

}  // namespace

std::optional<std::string> KeepDamagedCopy(const std::string& path) {
  const int from = RetryOnInterrupt([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); });
  if (from < 0) return std::nullopt;
  std::optional<std::string> kept;
  for (int n = 1; n <= kMaxCopies && !kept; ++n) {
    std::string copy = path + kDamagedSuffix;
    if (n > 1) {
      copy += '-';
      copy += std::to_string(n);
    }
    // O_EXCL makes the test for a free name and the creation one step, so an existing file is not
    // opened or truncated.
    const int to = RetryOnInterrupt(
        [&] { return ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); });
    if (to < 0) {
      if (errno == EEXIST) continue;
      break;
    }
    const bool copied = CopyAll(from, to) && ::fsync(to) == 0;
    // close is called first, whatever `copied` says, so the descriptor is released on both paths,
    // and its own error also spoils the copy.
    if (::close(to) != 0 || !copied) {
      ::unlink(copy.c_str());
      // No further name is tried: the source has already been read from, and another attempt would
      // start in its middle.
      break;
    }
    kept = std::move(copy);
  }
  ::close(from);
  return kept;
}

}  // namespace korvane
