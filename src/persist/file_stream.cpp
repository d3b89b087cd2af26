#include "persist/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <exception>

namespace korvane {

namespace {

// The path of a symbolic link's final target, so a save replaces the file and not the link.
std::string ResolveLink(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseNameOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

FileStream::FileStream(const std::string& path, StreamMode mode, const TypeRegistry& registry)
    : ObjectStream(registry),
      path_(path),
      mode_(mode),
      exceptions_at_open_(std::uncaught_exceptions()) {
  if (mode == StreamMode::Open) {
    OpenForReading();
  } else {
    CreateTemporary();
  }
}

FileStream::~FileStream() {
  if (mode_ == StreamMode::Create && std::uncaught_exceptions() > exceptions_at_open_) {
    Discard();
    return;
  }
  Close();
}

void FileStream::OpenForReading() {
  fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    SetError(StreamStatus::InitError, errno);
    return;
  }
  struct stat info;
  if (fstat(fd_, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    SetError(StreamStatus::InitError, EISDIR);
  }
}

void FileStream::CreateTemporary() {
  path_ = ResolveLink(path_);
  // The target must be one we could create or overwrite ourselves; replacing it by rename
  // would otherwise get past a write-protected file.
  struct stat target;
  bool exists = ::stat(path_.c_str(), &target) == 0;
  if (exists) {
    if (S_ISDIR(target.st_mode)) {
      SetError(StreamStatus::InitError, EISDIR);
      return;
    }
    if (::access(path_.c_str(), W_OK) != 0) {
      SetError(StreamStatus::InitError, errno);
      return;
    }
  }
  const std::string stem =
      FolderOf(path_) + "." + BaseNameOf(path_) + "." + std::to_string(::getpid()) + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = stem + std::to_string(attempt) + ".tmp";
    fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      temporary_ = std::move(candidate);
      // The new file takes the permissions of the one it replaces.
      if (exists) ::fchmod(fd_, target.st_mode & 07777);
      return;
    }
    if (errno != EEXIST) break;
  }
  SetError(StreamStatus::InitError, errno);
}

ObjectStream::Transfer FileStream::ReadBytes(void* buffer, std::size_t count) {
  if (fd_ < 0 || mode_ != StreamMode::Open) return {0, EBADF};
  auto* bytes = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = ::read(fd_, bytes + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return {done, errno};
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return {done, 0};
}

ObjectStream::Transfer FileStream::WriteBytes(const void* buffer, std::size_t count) {
  if (fd_ < 0 || mode_ != StreamMode::Create) return {0, EBADF};
  const auto* bytes = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = ::write(fd_, bytes + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return {done, errno};
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return {done, 0};
}

void FileStream::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

void FileStream::Close() {
  if (fd_ < 0) return;
  if (mode_ == StreamMode::Open) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  if (!Ok()) {
    Discard();
    return;
  }
  if (::fsync(fd_) != 0) SetError(StreamStatus::Error, errno);
  if (::close(fd_) != 0) SetError(StreamStatus::Error, errno);
  fd_ = -1;
  if (Ok() && ::rename(temporary_.c_str(), path_.c_str()) != 0) {
    SetError(StreamStatus::Error, errno);
  }
  if (!Ok()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace korvane
