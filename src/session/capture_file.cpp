#include "session/capture_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/posix_io.h"

namespace korvane {

CaptureFile::~CaptureFile() {
  Close();
}

bool CaptureFile::Open(const std::string& path, Links links) {
  Close();
  int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
  if (links == Links::Refuse) flags |= O_NOFOLLOW;
  const int fd = RetryOnInterrupt([&] { return ::open(path.c_str(), flags, 0666); });
  if (fd < 0) return false;
  std::FILE* f = ::fdopen(fd, "wb");
  if (f == nullptr) {
    ::close(fd);
    return false;
  }
  file_.reset(f);
  path_ = path;
  return true;
}

bool CaptureFile::Write(std::string_view bytes) {
  if (!file_) return false;
  if (bytes.empty()) return true;
  return std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) == bytes.size();
}

bool CaptureFile::Close() {
  if (!file_) return true;
  const bool flushed = std::fflush(file_.get()) == 0;
  const bool closed = std::fclose(file_.release()) == 0;
  // A capture that received nothing leaves no file behind.
  std::error_code ec;
  if (std::filesystem::file_size(path_, ec) == 0 && !ec) std::filesystem::remove(path_, ec);
  return flushed && closed;
}

}  // namespace korvane
