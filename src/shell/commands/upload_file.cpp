#include "shell/commands/upload_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix_io.h"

namespace korvane {

UploadFile::~UploadFile() {
  Close();
}

bool UploadFile::Open(const std::string& path) {
  Close();
  // Not blocking on open, so a FIFO cannot hang the program before it is seen not to be a file.
  const int fd =
      RetryOnInterrupt([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); });
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  next_ = filled_ = 0;
  return true;
}

UploadFile::Read UploadFile::Peek(uint8_t& byte) {
  if (fd_ < 0) return Read::Error;
  if (next_ == filled_) {
    const ssize_t n = RetryOnInterrupt([&] { return ::read(fd_, buffer_.data(), buffer_.size()); });
    if (n < 0) return Read::Error;
    if (n == 0) return Read::End;
    next_ = 0;
    filled_ = static_cast<size_t>(n);
  }
  byte = buffer_[next_];
  return Read::Byte;
}

void UploadFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  next_ = filled_ = 0;
}

}  // namespace korvane
