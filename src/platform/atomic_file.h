// Saving a file so that a save cut short never destroys the previous file: the bytes go to a
// new temporary file beside the target; Commit checks that every write went through, flushes
// the file to disk, gives it the permissions of the file it replaces, renames it over the
// target and flushes the folder (which, coming after the rename, no longer decides the result). A
// save that is discarded, or fails anywhere, removes the temporary file and leaves the target as it
// was. Every file the program writes (the profile, the phone directory, the port parameters, the
// scripts) is saved this way.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// The temporary file of a save of the file NAME is ".NAME.<pid>.<n>.tmp" beside it: the id of
// the process that saves and the number of the attempt. The saving process holds an exclusive
// flock on it until the save ends.
struct TemporaryName {
  std::string target;  // NAME, the file the save was to replace
  pid_t pid = 0;       // the process that made it
};

// The target and process of a temporary file's name; nothing for any other name.
std::optional<TemporaryName> ParseTemporaryName(std::string_view name);

// Removes from `folder` the temporary files that saves cut short (a program that was killed)
// left behind: regular files with a temporary name whose target `ours` accepts, made by a
// process that no longer runs, and locked by no one. A name with this process's own id counts
// as left over too (the id of an earlier run that was reused), since a save under way holds
// its lock. Returns how many were removed.
int RemoveLeftTemporaries(const std::string& folder,
                          const std::function<bool(std::string_view target)>& ours);

class AtomicFile {
 public:
  // Starts a save of `target`. A symbolic link is followed, so the file it points to is
  // replaced and the link stays. A target that exists but may not be written (or is a folder)
  // is refused; so is a target whose folder does not exist. Error() says why (errno).
  explicit AtomicFile(const std::string& target);
  // Discards a save that was neither committed nor discarded.
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // True while the save can go on: the temporary file is open and nothing has failed.
  bool Ok() const { return fd_ >= 0 && error_ == 0; }
  // The errno of the first failure, 0 when there was none.
  int Error() const { return error_; }
  // The file that will be replaced (the link's target for a symbolic link).
  const std::string& Target() const { return target_; }

  // Appends the bytes; false (and nothing more is written) once anything has failed.
  bool Write(const void* bytes, size_t count);
  bool Write(const std::string& bytes) { return Write(bytes.data(), bytes.size()); }
  // Cuts what was written so far to `length` bytes; false (and the save failed) when it could
  // not be cut.
  bool Truncate(size_t length);

  // Puts the written file in the target's place. False, with the old file kept, when any step
  // failed; after a failed earlier step nothing is committed.
  bool Commit();
  // Gives the save up: the temporary file goes, the target stays.
  void Discard();

 private:
  void Fail(int error);

  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  int error_ = 0;
  bool replaces_ = false;  // the target exists
  unsigned mode_ = 0;      // its permissions, for the new file
};

}  // namespace korvane
