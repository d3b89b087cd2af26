/*
 * Backs the object stream with a file, reading through a plain descriptor and writing through an
 * AtomicFile. A stream uses one of the two, depending on its mode, and transfers in the other
 * direction fail with EBADF. Errors collect in the stream's status, and Close uses that status to
 * decide between committing and discarding what was written.
 */
#include "persist/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>

#include "platform/posix_io.h"

namespace korvane {

FileStream::FileStream(const std::string& path, StreamMode mode, const TypeRegistry& registry)
    : ObjectStream(registry), mode_(mode), exceptions_at_open_(std::uncaught_exceptions()) {
  if (mode == StreamMode::Open) {
    OpenForReading(path);
    return;
  }
  save_ = std::make_unique<AtomicFile>(path);
  if (!save_->Ok()) SetError(StreamStatus::InitError, save_->Error());
}

FileStream::~FileStream() {
  // The count is compared with the one at opening, not with zero, so a stream created while
  // another exception is already unwinding can still commit. A higher count means this stream's
  // scope is being left by an exception, and a half-written file must not be committed.
  if (save_ && std::uncaught_exceptions() > exceptions_at_open_) {
    save_->Discard();
    return;
  }
  Close();
}

void FileStream::OpenForReading(const std::string& path) {
  fd_ = RetryOnInterrupt([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); });
  if (fd_ < 0) {
    SetError(StreamStatus::InitError, errno);
    return;
  }
  struct stat info;
  // Opening a folder read-only succeeds on POSIX systems, so it has to be caught here to be
  // reported as a failed open.
  if (fstat(fd_, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    SetError(StreamStatus::InitError, EISDIR);
  }
}

std::optional<std::size_t> FileStream::RemainingBytes() const {
  if (fd_ < 0) return std::nullopt;
  struct stat info;
  const off_t at = ::lseek(fd_, 0, SEEK_CUR);
  // Only a regular file has a meaningful size. With 100 bytes and the position at 40 the answer is
  // 60; at or past the end it is 0.
  if (at < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return info.st_size > at ? static_cast<std::size_t>(info.st_size - at) : 0;
}

ObjectStream::Transfer FileStream::ReadBytes(void* buffer, std::size_t count) {
  if (fd_ < 0) return {0, EBADF};
  const IoTransfer done = ReadFully(fd_, buffer, count);
  return {done.bytes, done.error};
}

ObjectStream::Transfer FileStream::WriteBytes(const void* buffer, std::size_t count) {
  if (!save_) return {0, EBADF};
  // A failed write reports 0 bytes, even if part of the block went out.
  if (!save_->Write(buffer, count)) return {0, save_->Error()};
  return {count, 0};
}

void FileStream::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!save_) return;
  // Taking save_ out first makes a second Close, such as the destructor's, do nothing.
  std::unique_ptr<AtomicFile> save = std::move(save_);
  if (!Ok()) {
    save->Discard();
    return;
  }
  // A failed commit is recorded in the status, so the caller has to check Ok after Close.
  if (!save->Commit()) SetError(StreamStatus::Error, save->Error());
}

}  // namespace korvane
