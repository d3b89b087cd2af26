/*
 * Creates a capture file, writes to it and removes it again if it is still empty at closing. Both
 * ways of opening close the previous file first. The folder descriptor is held only together with
 * an open file descriptor, and its presence tells Close which way to look up the name.
 */
#include "session/capture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/open_beneath.h"
#include "platform/posix_io.h"

namespace korvane {

namespace {

constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
constexpr mode_t kCreateMode = 0666;

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

CaptureFile::~CaptureFile() {
  Close();
}

bool CaptureFile::Open(const std::string& path) {
  Close();
  fd_ = RetryOnInterrupt([&] { return ::open(path.c_str(), kCreateFlags, kCreateMode); });
  if (fd_ < 0) return false;
  path_ = path;
  return true;
}

bool CaptureFile::OpenBeneath(const std::string& folder, const std::string& relative) {
  Close();
  std::string leaf;
  const int parent = OpenFolderBeneath(folder, relative, leaf);
  if (parent < 0) return false;
  // O_NOFOLLOW covers just the last name; the folders before it are OpenFolderBeneath's part.
  fd_ = RetryOnInterrupt(
      [&] { return ::openat(parent, leaf.c_str(), kCreateFlags | O_NOFOLLOW, kCreateMode); });
  if (fd_ < 0) {
    // Closing the folder may overwrite errno, where the caller reads why the open failed.
    const int error = errno;
    ::close(parent);
    errno = error;
    return false;
  }
  folder_fd_ = parent;
  leaf_ = std::move(leaf);
  path_ = folder + relative;
  return true;
}

bool CaptureFile::Write(std::string_view bytes) {
  if (fd_ < 0) return false;
  return WriteFully(fd_, bytes.data(), bytes.size()).error == 0;
}

bool CaptureFile::Close() {
  if (fd_ < 0) return true;
  // A capture that received nothing leaves no file behind; only the file itself goes, never a
  // link or another file that has taken its name meanwhile.
  struct stat info;
  // The size must be read while the descriptor is open. Pipes and devices can report size 0 too,
  // so the regular-file test keeps their names from being deleted.
  const bool empty = ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  struct stat named;
  if (folder_fd_ >= 0) {
    if (empty && ::fstatat(folder_fd_, leaf_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameFile(info, named)) {
      ::unlinkat(folder_fd_, leaf_.c_str(), 0);
    }
    ::close(folder_fd_);
    folder_fd_ = -1;
    leaf_.clear();
  } else if (empty && ::lstat(path_.c_str(), &named) == 0 && SameFile(info, named)) {
    ::unlink(path_.c_str());
  }
  return closed;
}

}  // namespace korvane
