// The folder received files go to, and one received file on its way there. The folder is
// opened once (as given: a link to it is the user's own choice); every file operation after
// that is relative to it and follows no symbolic link, so a name, a link planted in the folder
// or a folder renamed meanwhile cannot lead a write anywhere else.
//
// A received file is written to a temporary file of its own in the folder (".NAME.<pid>.<n>.tmp",
// created exclusively) and takes its name only when the transfer is over:
// - when it arrived whole, under its name; a name taken meanwhile is handled as the existing-file
//   setting says (keep both: the next free numbered name; overwrite: the regular file there is
//   replaced);
// - when it did not, what arrived is kept under its name only if that name is still free (as an
//   XMODEM receive keeps what it got, and so that ZMODEM can resume it); a file that was to
//   replace an existing one is dropped and the existing file stays as it was.
// A resumed file is the existing file itself, opened for appending: what arrives is added to it
// at once, since keeping what an interrupted transfer got is the point of resuming.
//
// Existing names are judged without following links: only a regular file counts as one that
// can be overwritten or resumed; a link, a folder or anything else under the name is always
// kept, and the received file gets a numbered name beside it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "transfer/protocol.h"

namespace korvane {

// A regular file that is there under a name.
struct ExistingFileInfo {
  int64_t length = 0;
  int64_t modified = 0;  // seconds since 1970
};

class IncomingFile;

class DownloadFolder {
 public:
  // Opens the folder; nothing when it cannot be opened (errno says why).
  static std::unique_ptr<DownloadFolder> Open(const std::string& path, ExistingFile existing);
  ~DownloadFolder();
  DownloadFolder(const DownloadFolder&) = delete;
  DownloadFolder& operator=(const DownloadFolder&) = delete;

  ExistingFile Existing() const { return existing_; }
  const std::string& Path() const { return path_; }

  // The regular file there under the safe form of `sentName`, if any.
  std::optional<ExistingFileInfo> Find(const std::string& sentName) const;
  // Opens the regular file under the safe form of `sentName` for reading (say, to compare its
  // start with the sender's); -1 when there is none.
  int OpenExistingForReading(const std::string& sentName) const;

  // Starts receiving the file the other side calls `sentName`. `handling` is Existing() or what
  // the engine makes of it for this file (an engine that cannot resume this file passes
  // KeepBoth). Nothing when the temporary file cannot be made; errno says why.
  std::unique_ptr<IncomingFile> Receive(const std::string& sentName, ExistingFile handling);

  int Descriptor() const { return fd_; }

 private:
  DownloadFolder(int fd, std::string path, ExistingFile existing)
      : fd_(fd), path_(std::move(path)), existing_(existing) {}
  int fd_;
  std::string path_;
  ExistingFile existing_;
  unsigned temporaries_ = 0;  // temporary files made so far, for their names
};

class IncomingFile {
 public:
  ~IncomingFile();  // a file neither finished nor dropped is finished as failed
  IncomingFile(const IncomingFile&) = delete;
  IncomingFile& operator=(const IncomingFile&) = delete;

  // The name the file is stored under (it may still change at Finish, for keep both).
  const std::string& Name() const { return name_; }
  // The bytes there before the first write: the existing file's length when resuming, else 0.
  int64_t ResumedFrom() const { return resumedFrom_; }
  // The file's length so far, resumed bytes included.
  int64_t Length() const { return length_; }

  // Appends; false (and nothing more is written) once a write has failed.
  bool Write(const uint8_t* bytes, size_t count);
  // Cuts the file to `length` bytes (at most its length): the padding of the last block.
  bool Truncate(int64_t length);
  // The modification time the file gets when it is finished (seconds since 1970).
  void SetModified(int64_t seconds) { modified_ = seconds; }
  // The errno of the first failure, 0 when there was none.
  int Error() const { return error_; }

  // Puts the file in place as the header says; returns 0, or the errno of a failed step (the
  // data then stays in place only as the header says for a failed transfer).
  int Finish(bool succeeded);

 private:
  friend class DownloadFolder;
  IncomingFile(int folder, int fd, std::string name, std::string temporary, ExistingFile handling,
               int64_t resumedFrom);
  void Fail(int error);
  // Renames the temporary file to a free name (`name_`, else numbered ones); 0 or errno.
  int MoveToFreeName();

  int folder_;  // the folder's descriptor, owned by DownloadFolder
  int fd_;
  std::string name_;
  std::string temporary_;  // empty when writing into the existing file (resume)
  ExistingFile handling_;
  int64_t resumedFrom_;
  int64_t length_;
  std::optional<int64_t> modified_;
  int error_ = 0;
  bool finished_ = false;
};

}  // namespace korvane
