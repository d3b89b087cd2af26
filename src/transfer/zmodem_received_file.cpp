/*
 * Carries one received file from the decision about its name to its end. Decide looks at what the
 * folder holds and picks a plan, Open turns the plan into a descriptor, Write appends to it, and
 * Finish sets the date, closes and lets Place rename the temporary file. A resumed file has no
 * temporary name, and the empty temporary_ is what tells Finish so. The first write error sticks
 * in error_ and blocks further writes. The destructor finishes whatever was left open as failed.
 */
#include "transfer/zmodem_received_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/posix_io.h"

namespace korvane::zmodem {
namespace {

constexpr int kMostBesideNames = 999;

// An error other than ENOENT counts as taken, so a name that cannot be examined is not chosen. A
// dangling link counts as taken too, since the link itself is looked at.
bool Exists(int folder, const std::string& name) {
  struct stat st;
  return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

// The temporary file's name, in the form the platform's clean-up of cut-short saves knows.
std::string TemporaryFor(const std::string& name, int attempt) {
  return "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(attempt) + ".tmp";
}

}  // namespace

// The name is free only at the moment of the look. Place therefore still renames with
// RENAME_NOREPLACE.
std::string FreeNameBeside(int folder, const std::string& name) {
  for (int n = 1; n <= kMostBesideNames; ++n) {
    std::string candidate = name + "." + std::to_string(n);
    if (!Exists(folder, candidate)) return candidate;
  }
  return {};
}

ReceivedFile::Plan ReceivedFile::Decide(int folder, const std::string& name, const FileInfo& info,
                                        ExistingFile existing, bool senderAsksResume) {
  using Kind = Plan::Kind;
  struct stat st;
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return {errno == ENOENT ? Kind::Create : Kind::Beside, 0};
  // A link, a folder or a device under the name is never written through.
  if (!S_ISREG(st.st_mode)) return {Kind::Beside, 0};
  switch (existing) {
    case ExistingFile::Overwrite:
      return {Kind::Replace, 0};
    case ExistingFile::KeepBoth:
      return {Kind::Beside, 0};
    case ExistingFile::Resume:
      break;
  }
  const auto length = static_cast<uint64_t>(st.st_size);
  // Whole seconds are compared, and an offer without a date does not match.
  const bool sameDate = info.modified && *info.modified == st.st_mtim.tv_sec;
  // For an offer of 1000 bytes with the same date, 1000 bytes there give Skip and 400 give Resume
  // at 400. With another date, 400 bytes resume only if the sender asks for it, and 1000 go to
  // Beside, as does any offer without a size.
  if (info.size && sameDate && length == *info.size) return {Kind::Skip, 0};
  if (info.size && length < *info.size && (sameDate || senderAsksResume))
    return {Kind::Resume, length};
  return {Kind::Beside, 0};
}

std::unique_ptr<ReceivedFile> ReceivedFile::Open(int folder, const std::string& name,
                                                 const FileInfo& info, const Plan& plan,
                                                 int& error) {
  error = 0;
  if (plan.kind == Plan::Kind::Resume) {
    const int fd = RetryOnInterrupt(
        [&] { return ::openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC); });
    struct stat st;
    // The file may have changed since Decide, so it is checked again through the descriptor. With
    // a length other than the planned offset, the sender's data would not join up with what is
    // there. A failed check after a good open is reported as EACCES.
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<uint64_t>(st.st_size) != plan.offset ||
        ::lseek(fd, static_cast<off_t>(plan.offset), SEEK_SET) < 0) {
      error = fd < 0 ? errno : EACCES;
      if (fd >= 0) ::close(fd);
      return nullptr;
    }
    return std::unique_ptr<ReceivedFile>(new ReceivedFile(folder, name, info, plan, fd, {}));
  }
  // O_EXCL makes sure the temporary file is a new one. If the name is taken, the next attempt
  // number is tried, up to 999.
  for (int attempt = 0;; ++attempt) {
    std::string temporary = TemporaryFor(name, attempt);
    const int fd = RetryOnInterrupt([&] {
      return ::openat(folder, temporary.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    });
    if (fd >= 0) {
      return std::unique_ptr<ReceivedFile>(
          new ReceivedFile(folder, name, info, plan, fd, std::move(temporary)));
    }
    if (errno != EEXIST || attempt >= kMostBesideNames) {
      error = errno;
      return nullptr;
    }
  }
}

// finalName_ copies name_ and length_ copies offset_, so the members must stay declared in this
// order.
ReceivedFile::ReceivedFile(int folder, std::string name, const FileInfo& info, Plan plan, int fd,
                           std::string temporary)
    : folder_(folder),
      name_(std::move(name)),
      modified_(info.modified),
      plan_(plan),
      fd_(fd),
      temporary_(std::move(temporary)),
      finalName_(name_),
      offset_(plan.kind == Plan::Kind::Resume ? plan.offset : 0),
      length_(offset_) {}

ReceivedFile::~ReceivedFile() {
  if (!finished_) Finish(false);
}

bool ReceivedFile::Write(const uint8_t* bytes, size_t count) {
  if (error_ != 0 || fd_ < 0) return false;
  const IoTransfer done = WriteFully(fd_, bytes, count);
  // Bytes that went out before an error count too, so Finish knows there is something to keep.
  length_ += done.bytes;
  if (done.error != 0) {
    error_ = done.error;
    return false;
  }
  return true;
}

bool ReceivedFile::Place(bool replace) {
  const bool beside = plan_.kind == Plan::Kind::Beside;
  if (replace) {
    if (::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) == 0) return true;
    error_ = errno;
    return false;
  }
  std::string target = beside ? FreeNameBeside(folder_, name_) : name_;
  for (int tries = 0; tries <= kMostBesideNames && !target.empty(); ++tries) {
    // RENAME_NOREPLACE keeps a file that appeared during the transfer: if "a.txt" is taken by now,
    // the loop goes on with "a.txt.1" or the next free number.
    if (::renameat2(folder_, temporary_.c_str(), folder_, target.c_str(), RENAME_NOREPLACE) == 0) {
      finalName_ = target;
      return true;
    }
    if (errno != EEXIST) break;
    target = FreeNameBeside(folder_, name_);
  }
  error_ = errno != 0 ? errno : EEXIST;
  return false;
}

bool ReceivedFile::Finish(bool complete) {
  if (finished_) return error_ == 0;
  finished_ = true;
  // The sender's date, also on what a failed receive keeps: it marks the file as the start
  // of that offer.
  if (modified_) {
    // The access time is left alone. The date is set after the last write, which would change it
    // again, and before the close, while the descriptor is still valid.
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(*modified_), 0}};
    ::futimens(fd_, times);
  }
  // The data is synced before Place renames it, so the final name does not appear ahead of its
  // contents. The first error is the one kept.
  if (complete && ::fsync(fd_) != 0 && error_ == 0) error_ = errno;
  if (::close(fd_) != 0 && error_ == 0) error_ = errno;
  fd_ = -1;
  if (temporary_.empty()) return complete && error_ == 0;
  // A cut-short replacement must not take the old file's place, and an empty file is not worth a
  // name. Both are unlinked below, as is a complete file that Place could not name.
  const bool keepPartial = plan_.kind != Plan::Kind::Replace && length_ > 0;
  if (complete && error_ == 0) {
    if (Place(plan_.kind == Plan::Kind::Replace)) return true;
  } else if (keepPartial && Place(false)) {
    return false;
  }
  ::unlinkat(folder_, temporary_.c_str(), 0);
  return false;
}

}  // namespace korvane::zmodem
