// The lock that keeps a second copy of the program from running for the same user: an
// exclusive flock on a file in the user's runtime folder. The kernel drops the lock when the
// holder ends in any way, so a crashed copy never leaves it stuck.
#pragma once

#include <optional>
#include <string>

namespace korvane {

// $XDG_RUNTIME_DIR/korvane.lock; without a runtime folder, korvane-<uid>.lock in the
// temporary folder.
std::string SingleInstanceLockPath();

class SingleInstanceLock {
 public:
  // Takes the lock on `path` without waiting. Nothing when another process holds it. When the
  // lock file cannot even be opened the check cannot be made and the lock is taken as free
  // (the program then runs without the protection rather than not at all).
  static std::optional<SingleInstanceLock> Acquire(const std::string& path);

  SingleInstanceLock(SingleInstanceLock&& other) noexcept;
  SingleInstanceLock& operator=(SingleInstanceLock&& other) noexcept;
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;
  ~SingleInstanceLock();

 private:
  explicit SingleInstanceLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace korvane
