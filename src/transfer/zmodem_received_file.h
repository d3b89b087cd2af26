// A file a ZMODEM receiver writes into its folder. Nothing outside the folder is touched: the
// name is a single path component (the caller has checked it), every call is relative to the
// folder's descriptor, and no symbolic link is followed (a name that is one counts as a file
// that is not ours to resume or replace).
//
// What happens with an existing name is the ExistingFile setting's choice. A new file, a
// replacement and a copy kept beside the old one are written to a temporary file that gets its
// name only at the end: once complete, under the name (replacing the old file only with
// Overwrite); after a failure, a replacement is thrown away (the old file stays), while what a
// new file got so far is kept under its name with the sender's date, so that the next offer of
// the same file resumes it. A resumed file is appended to in place.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "transfer/zmodem_file_info.h"
#include "transfer/zmodem_session.h"

namespace korvane::zmodem {

class ReceivedFile {
 public:
  // What to do with an offer.
  struct Plan {
    enum class Kind : uint8_t { Create, Resume, Replace, Beside, Skip } kind = Kind::Create;
    uint64_t offset = 0;  // Resume: the length already there
  };

  // The plan for receiving `info` as `name` into the folder (a descriptor the caller keeps).
  static Plan Decide(int folder, const std::string& name, const FileInfo& info,
                     ExistingFile existing, bool senderAsksResume);

  // Starts the file by the plan (not Skip). Nothing, with errno in `error`, when it cannot be
  // made or opened.
  static std::unique_ptr<ReceivedFile> Open(int folder, const std::string& name,
                                            const FileInfo& info, const Plan& plan, int& error);

  ~ReceivedFile();  // finishes an unfinished file as failed
  ReceivedFile(const ReceivedFile&) = delete;
  ReceivedFile& operator=(const ReceivedFile&) = delete;

  // Where the data starts: the length already there when resuming, else 0.
  uint64_t Offset() const { return offset_; }
  // The bytes written so far, from the start of the file.
  uint64_t Length() const { return length_; }
  // Appends; false (with errno in Error()) when not all were written.
  bool Write(const uint8_t* bytes, size_t count);
  // Ends the file once: gives it its date and its name. False (errno in Error()) when that
  // failed; the data is then handled as after a failure.
  bool Finish(bool complete);
  // The name the file has in the folder after Finish.
  const std::string& FinalName() const { return finalName_; }
  int Error() const { return error_; }

 private:
  ReceivedFile(int folder, std::string name, const FileInfo& info, Plan plan, int fd,
               std::string temporary);
  // Renames the temporary file to the name, or to a free one beside it when that is taken (or
  // always, `besideOnly`); replaces the name with `replace`.
  bool Place(bool replace);

  int folder_;
  std::string name_;
  std::optional<int64_t> modified_;
  Plan plan_;
  int fd_;
  std::string temporary_;  // empty when writing in place
  std::string finalName_;
  uint64_t offset_ = 0;
  uint64_t length_ = 0;
  int error_ = 0;
  bool finished_ = false;
};

// A name beside `name` that is not taken in the folder: "name.1", "name.2", ...; empty when
// none is free.
std::string FreeNameBeside(int folder, const std::string& name);

}  // namespace korvane::zmodem
