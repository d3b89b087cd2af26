#include "platform/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/posix_io.h"

namespace korvane {

namespace {

// Temporary names tried before the save gives up.
constexpr int kTemporaryAttempts = 100;
constexpr mode_t kPermissionBits = 07777;
constexpr std::string_view kTemporarySuffix = ".tmp";

// The decimal number that is all of `digits` (no sign, no leading zero); nothing otherwise.
std::optional<unsigned long> DecimalNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits[0] == '0'))
    return std::nullopt;
  unsigned long n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<unsigned long>(c - '0');
  }
  return n;
}

// Whether the process `pid` may still be saving: it runs (or cannot be asked), and it is not
// this process, which saved nothing yet under a name it does not hold locked.
bool MayRun(pid_t pid) {
  if (pid == ::getpid()) return false;
  return ::kill(pid, 0) == 0 || errno != ESRCH;
}

// The path of a symbolic link's final target, so a save replaces the file and not the link.
std::string ResolveLink(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

AtomicFile::AtomicFile(const std::string& target) : target_(ResolveLink(target)) {
  struct stat existing;
  if (::stat(target_.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) {
      Fail(EISDIR);
      return;
    }
    // Replacing the file by a rename would otherwise get past its write protection.
    if (::access(target_.c_str(), W_OK) != 0) {
      Fail(errno);
      return;
    }
    replaces_ = true;
    mode_ = existing.st_mode & kPermissionBits;
  }
  const std::string stem =
      FolderOf(target_) + "." + BaseNameOf(target_) + "." + std::to_string(::getpid()) + ".";
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    std::string candidate = stem + std::to_string(attempt) + ".tmp";
    fd_ = RetryOnInterrupt(
        [&] { return ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); });
    if (fd_ >= 0) {
      // The lock tells the clean-up of a later start that this save is under way.
      ::flock(fd_, LOCK_EX | LOCK_NB);
      temporary_ = std::move(candidate);
      return;
    }
    if (errno != EEXIST) break;
  }
  Fail(errno);
}

AtomicFile::~AtomicFile() {
  Discard();
}

void AtomicFile::Fail(int error) {
  if (error_ == 0) error_ = error != 0 ? error : EIO;
}

bool AtomicFile::Write(const void* bytes, size_t count) {
  if (!Ok()) return false;
  const IoTransfer done = WriteFully(fd_, bytes, count);
  if (done.error != 0) Fail(done.error);
  return Ok();
}

bool AtomicFile::Truncate(size_t length) {
  if (!Ok()) return false;
  if (::ftruncate(fd_, static_cast<off_t>(length)) != 0) Fail(errno);
  return Ok();
}

bool AtomicFile::Commit() {
  if (!Ok()) {
    Discard();
    return false;
  }
  // The new file takes the permissions of the one it replaces; a new target keeps what the
  // creation gave it (0666 less the umask).
  if (replaces_ && ::fchmod(fd_, mode_) != 0) Fail(errno);
  if (error_ == 0 && ::fsync(fd_) != 0) Fail(errno);
  if (::close(fd_) != 0) Fail(errno);
  fd_ = -1;
  if (error_ == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0) Fail(errno);
  if (error_ != 0) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
    return false;
  }
  temporary_.clear();
  // The rename reaches the disk with the folder. The new file is in place by now whatever this
  // says, so the save counts as done; a folder that cannot be flushed only keeps the rename in
  // the system's cache a little longer.
  const std::string folder = FolderOf(target_);
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

void AtomicFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

std::optional<TemporaryName> ParseTemporaryName(std::string_view name) {
  if (name.size() < 2 || name[0] != '.' || !name.ends_with(kTemporarySuffix)) return std::nullopt;
  name.remove_prefix(1);
  name.remove_suffix(kTemporarySuffix.size());
  const size_t attemptDot = name.rfind('.');
  if (attemptDot == std::string_view::npos) return std::nullopt;
  const std::optional<unsigned long> attempt = DecimalNumber(name.substr(attemptDot + 1));
  if (!attempt || *attempt >= static_cast<unsigned long>(kTemporaryAttempts)) return std::nullopt;
  name = name.substr(0, attemptDot);
  const size_t pidDot = name.rfind('.');
  if (pidDot == std::string_view::npos || pidDot == 0) return std::nullopt;
  const std::optional<unsigned long> pid = DecimalNumber(name.substr(pidDot + 1));
  if (!pid || *pid == 0 || *pid > static_cast<unsigned long>(INT_MAX)) return std::nullopt;
  return TemporaryName{std::string(name.substr(0, pidDot)), static_cast<pid_t>(*pid)};
}

int RemoveLeftTemporaries(const std::string& folder,
                          const std::function<bool(std::string_view target)>& ours) {
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return 0;
  const int dir = ::dirfd(listing);
  int removed = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const std::optional<TemporaryName> name = ParseTemporaryName(entry->d_name);
    if (!name || !ours(name->target) || MayRun(name->pid)) continue;
    // A file that is not a plain file of ours, or that a save still holds, stays.
    const int fd = ::openat(dir, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlinkat(dir, entry->d_name, 0) == 0) {
      ++removed;
    }
    ::close(fd);
  }
  ::closedir(listing);
  return removed;
}

}  // namespace korvane
