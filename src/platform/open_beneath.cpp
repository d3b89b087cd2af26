// Resolution beneath a folder: openat2 where the kernel has it, else a walk of the folder
// steps with O_NOFOLLOW | O_DIRECTORY.

#include "platform/open_beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/posix_io.h"

namespace korvane {
namespace {

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// The steps of a relative name, without empty and "." steps; false for a name that is refused.
bool SplitSteps(std::string_view relative, std::vector<std::string>& steps, int& error) {
  if (relative.empty() || relative.front() == '/') {
    error = EXDEV;
    return false;
  }
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    const std::string_view step = relative.substr(start, end - start);
    if (step == "..") {
      error = EXDEV;
      return false;
    }
    if (!step.empty() && step != ".") steps.emplace_back(step);
    start = end + 1;
  }
  // The last step must be a name of its own, not the folder it is in.
  const size_t lastSlash = relative.rfind('/');
  const std::string_view last =
      lastSlash == std::string_view::npos ? relative : relative.substr(lastSlash + 1);
  if (steps.empty() || last.empty() || last == ".") {
    error = EISDIR;
    return false;
  }
  return true;
}

// openat2 for the folder steps; -1 with errno ENOSYS where the kernel has none (or a sandbox
// refuses the call).
int KernelResolve(int base, const std::string& path) {
  open_how how{};
  how.flags = static_cast<uint64_t>(kFolderFlags);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const long fd = RetryOnInterrupt(
      [&] { return ::syscall(SYS_openat2, base, path.c_str(), &how, sizeof how); });
  if (fd < 0 && errno == EPERM) errno = ENOSYS;
  return static_cast<int>(fd);
}

// One folder step after the other, each without following a link.
int WalkResolve(int base, const std::vector<std::string>& folders) {
  int current = ::fcntl(base, F_DUPFD_CLOEXEC, 0);
  for (const std::string& step : folders) {
    if (current < 0) return -1;
    const int next = RetryOnInterrupt(
        [&] { return ::openat(current, step.c_str(), kFolderFlags | O_NOFOLLOW); });
    int error = errno;
    if (next < 0 && error == ENOTDIR) {
      // O_PATH with O_NOFOLLOW would take the link itself; O_DIRECTORY then refuses it as no
      // folder. Say which it was.
      struct stat info;
      if (::fstatat(current, step.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISLNK(info.st_mode)) {
        error = ELOOP;
      }
    }
    ::close(current);
    current = next;
    errno = error;
  }
  return current;
}

}  // namespace

int OpenFolderBeneath(const std::string& folder, std::string_view relative, std::string& leaf,
                      BeneathResolution resolution) {
  std::vector<std::string> steps;
  int error = 0;
  if (!SplitSteps(relative, steps, error)) {
    errno = error;
    return -1;
  }
  leaf = steps.back();
  steps.pop_back();
  const int base = RetryOnInterrupt([&] { return ::open(folder.c_str(), kFolderFlags); });
  if (base < 0) return -1;
  int fd = -1;
  if (resolution == BeneathResolution::Kernel) {
    std::string path = ".";
    for (const std::string& step : steps) path += "/" + step;
    fd = KernelResolve(base, path);
    if (fd < 0 && errno == ENOSYS) fd = WalkResolve(base, steps);
  } else {
    fd = WalkResolve(base, steps);
  }
  error = errno;
  ::close(base);
  errno = error;
  return fd;
}

int OpenBeneath(const std::string& folder, std::string_view relative, int flags, mode_t mode,
                BeneathResolution resolution) {
  std::string leaf;
  const int parent = OpenFolderBeneath(folder, relative, leaf, resolution);
  if (parent < 0) return -1;
  const int fd = RetryOnInterrupt(
      [&] { return ::openat(parent, leaf.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode); });
  const int error = errno;
  ::close(parent);
  errno = error;
  return fd;
}

}  // namespace korvane
