/*
 * Receives files into one opened folder, mostly by way of temporary names. DownloadFolder::Receive
 * picks the stored name and creates a temporary file, or opens the existing file for appending
 * when it resumes. The IncomingFile it returns takes writes and cuts, then Finish closes it and
 * settles its name. IncomingFile borrows the folder descriptor that DownloadFolder closes, so it
 * must be finished or destroyed before its folder. The first error sticks: later writes and cuts
 * are refused, and Finish treats the file as failed.
 */
#include "transfer/download_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/posix_io.h"
#include "transfer/received_name.h"

namespace korvane {
namespace {

// Numbered names tried for a file whose name is taken, and temporary names per file.
constexpr int kNumberedNames = 999;
constexpr int kTemporaryAttempts = 100;
constexpr mode_t kNewFileMode = 0666;

// An empty answer does not mean that the name is free: a link, a folder or a failed lookup gives
// it too, so Receive and Finish also ask NameTaken.
std::optional<ExistingFileInfo> RegularFileAt(int folder, const std::string& name) {
  struct stat info {};
  if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
    return std::nullopt;
  return ExistingFileInfo{static_cast<int64_t>(info.st_size),
                          static_cast<int64_t>(info.st_mtim.tv_sec)};
}

// Only ENOENT shows that a name is free; after another lookup error, such as EACCES, it counts as
// taken.
bool NameTaken(int folder, const std::string& name) {
  struct stat info {};
  return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

// The first of name, "name (1)", "name (2)" ... that nothing in the folder has.
std::string FreeName(int folder, const std::string& name) {
  if (!NameTaken(folder, name)) return name;
  for (int n = 1; n <= kNumberedNames; ++n) {
    std::string numbered = NumberedName(name, n);
    if (!NameTaken(folder, numbered)) return numbered;
  }
  // With all 1000 candidates taken the plain name goes back; the later rename refuses an existing
  // target, so nothing is overwritten.
  return name;
}

}  // namespace

std::unique_ptr<DownloadFolder> DownloadFolder::Open(const std::string& path,
                                                     ExistingFile existing) {
  const int fd =
      RetryOnInterrupt([&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) return nullptr;
  return std::unique_ptr<DownloadFolder>(new DownloadFolder(fd, path, existing));
}

DownloadFolder::~DownloadFolder() {
  ::close(fd_);
}

std::optional<ExistingFileInfo> DownloadFolder::Find(const std::string& sentName) const {
  return RegularFileAt(fd_, SafeReceivedName(sentName));
}

// O_NONBLOCK keeps the open from hanging on a FIFO under that name, and fstat then judges the file
// really opened. The caller must close the descriptor.
int DownloadFolder::OpenExistingForReading(const std::string& sentName) const {
  const std::string name = SafeReceivedName(sentName);
  const int fd = RetryOnInterrupt(
      [&] { return ::openat(fd_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); });
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::unique_ptr<IncomingFile> DownloadFolder::Receive(const std::string& sentName,
                                                      ExistingFile handling) {
  const std::string name = SafeReceivedName(sentName);
  const std::optional<ExistingFileInfo> existing = RegularFileAt(fd_, name);
  if (existing && handling == ExistingFile::Resume) {
    const int fd = RetryOnInterrupt([&] {
      return ::openat(fd_, name.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    });
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
      // O_APPEND puts writes at the end, so the present size serves as both resumedFrom_ and the
      // starting length_. The empty temporary name tells Finish that there is nothing to rename.
      return std::unique_ptr<IncomingFile>(new IncomingFile(fd_, fd, name, std::string(), handling,
                                                            static_cast<int64_t>(info.st_size)));
    }
    if (fd >= 0) ::close(fd);
    return nullptr;
  }
  // Resume without a file to resume is a plain receive; one that would overwrite something
  // other than a regular file keeps it and takes a numbered name.
  if (handling == ExistingFile::Resume) handling = ExistingFile::KeepBoth;
  if (handling == ExistingFile::Overwrite && !existing && NameTaken(fd_, name))
    handling = ExistingFile::KeepBoth;
  const std::string stored = handling == ExistingFile::Overwrite ? name : FreeName(fd_, name);
  const std::string stem = "." + stored + "." + std::to_string(::getpid()) + ".";
  int error = 0;
  // temporaries_ keeps counting across files: process 42 storing "report" tries
  // ".report.42.0.tmp", then ".report.42.1.tmp" if that exists. An error other than EEXIST would
  // not go away with another name, so it ends the loop.
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    std::string temporary = stem + std::to_string(temporaries_++) + ".tmp";
    const int fd = RetryOnInterrupt([&] {
      return ::openat(fd_, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      kNewFileMode);
    });
    if (fd >= 0) {
      return std::unique_ptr<IncomingFile>(
          new IncomingFile(fd_, fd, stored, std::move(temporary), handling, 0));
    }
    error = errno;
    if (error != EEXIST) break;
  }
  errno = error;
  return nullptr;
}

IncomingFile::IncomingFile(int folder, int fd, std::string name, std::string temporary,
                           ExistingFile handling, int64_t resumedFrom)
    : folder_(folder),
      fd_(fd),
      name_(std::move(name)),
      temporary_(std::move(temporary)),
      handling_(handling),
      resumedFrom_(resumedFrom),
      length_(resumedFrom) {}

IncomingFile::~IncomingFile() {
  Finish(false);
}

// Keeps the first error, and turns a zero errno into EIO so that a failure cannot read as success.
void IncomingFile::Fail(int error) {
  if (error_ == 0) error_ = error != 0 ? error : EIO;
}

bool IncomingFile::Write(const uint8_t* bytes, size_t count) {
  if (error_ != 0 || finished_) return false;
  const IoTransfer done = WriteFully(fd_, bytes, count);
  // The bytes of a partly failed write count too, because Finish uses length_ to decide whether
  // there is anything to keep.
  length_ += static_cast<int64_t>(done.bytes);
  if (done.error != 0) Fail(done.error);
  return error_ == 0;
}

bool IncomingFile::Truncate(int64_t length) {
  if (error_ != 0 || finished_) return false;
  // A resumed file is never cut into what was there before.
  if (length < resumedFrom_) length = resumedFrom_;
  // ftruncate could also lengthen the file, so a length past the end changes nothing. With 1000
  // bytes resumed and length_ at 1500, Truncate(900) cuts to 1000 and Truncate(2000) leaves 1500.
  if (length >= length_) return true;
  if (::ftruncate(fd_, static_cast<off_t>(length)) != 0) {
    Fail(errno);
    return false;
  }
  length_ = length;
  return true;
}

// RENAME_NOREPLACE checks and renames in one step, so a file that took the name since Receive
// chose it is not overwritten; EEXIST leads to the next number.
int IncomingFile::MoveToFreeName() {
  for (int n = 0; n <= kNumberedNames; ++n) {
    const std::string candidate = n == 0 ? name_ : NumberedName(name_, n);
    if (::renameat2(folder_, temporary_.c_str(), folder_, candidate.c_str(), RENAME_NOREPLACE) ==
        0) {
      name_ = candidate;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

int IncomingFile::Finish(bool succeeded) {
  if (finished_) return error_;
  // Set before the steps that can fail, so a second call, such as the destructor's, just returns
  // the stored result.
  finished_ = true;
  // Comes after the last write, which would change the time again, and before the close, which
  // ends the use of fd_.
  if (modified_ && *modified_ > 0) {
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(*modified_), 0}};
    ::futimens(fd_, times);
  }
  // Syncing before the rename keeps the final name from standing for data that a crash could still
  // lose.
  if (succeeded && error_ == 0 && ::fsync(fd_) != 0) Fail(errno);
  if (::close(fd_) != 0) Fail(errno);
  fd_ = -1;
  if (temporary_.empty()) return error_;  // resumed: the data is in place already
  // Evaluated after the sync and the close, so an error in either keeps the new data from
  // replacing an existing file.
  const bool whole = succeeded && error_ == 0;
  int moved = 0;
  if (whole && handling_ == ExistingFile::Overwrite) {
    // Only a regular file is replaced; anything else put there meanwhile stays.
    if (RegularFileAt(folder_, name_) || !NameTaken(folder_, name_)) {
      if (::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) moved = errno;
    } else {
      moved = MoveToFreeName();
    }
  } else if (whole) {
    moved = MoveToFreeName();
  } else if (length_ > 0) {
    // What a failed transfer got stays, under its own name only, and only where that name is
    // free: a file it was to replace stays as it was.
    if (::renameat2(folder_, temporary_.c_str(), folder_, name_.c_str(), RENAME_NOREPLACE) != 0)
      moved = errno;
  } else {
    moved = ENOENT;  // nothing to keep
  }
  if (moved != 0) {
    ::unlinkat(folder_, temporary_.c_str(), 0);
    // A partial file that cannot be kept is dropped without a new error, as the transfer has
    // failed anyway; for a whole file the failed rename is the result.
    if (whole) Fail(moved);
  }
  temporary_.clear();
  return error_;
}

}  // namespace korvane
