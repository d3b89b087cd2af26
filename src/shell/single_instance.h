// The lock that keeps a second copy of the program from running on the same program folder (the
// same phone directory, port parameters and scripts): an exclusive flock on a file in that
// folder. Copies on other folders (another KORVANE_HOME, another user, the demo) run side by
// side. The kernel drops the lock when the holder ends in any way, so a crashed copy never
// leaves it stuck.
#pragma once

#include <optional>
#include <string>

namespace korvane {

// The lock file of the program folder `programDirectory` (which ends with a slash): a hidden
// file in it, which the file dialog does not list.
inline constexpr char kLockFileName[] = ".korvane.lock";
std::string SingleInstanceLockPath(const std::string& programDirectory);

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
