#include "session/capture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix_io.h"

namespace korvane {

CaptureFile::~CaptureFile() {
  Close();
}

bool CaptureFile::Open(const std::string& path, Links links) {
  Close();
  int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
  if (links == Links::Refuse) flags |= O_NOFOLLOW;
  fd_ = RetryOnInterrupt([&] { return ::open(path.c_str(), flags, 0666); });
  if (fd_ < 0) return false;
  path_ = path;
  return true;
}

bool CaptureFile::Write(std::string_view bytes) {
  if (fd_ < 0) return false;
  return WriteFully(fd_, bytes.data(), bytes.size()).error == 0;
}

bool CaptureFile::Close() {
  if (fd_ < 0) return true;
  // A capture that received nothing leaves no file behind.
  struct stat info;
  const bool empty = ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (empty) ::unlink(path_.c_str());
  return closed;
}

}  // namespace korvane
