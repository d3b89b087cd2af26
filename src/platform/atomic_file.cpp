#include "platform/atomic_file.h"

#include <fcntl.h>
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

}  // namespace korvane
