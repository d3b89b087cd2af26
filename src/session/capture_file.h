// The capture file: a plain file that the session's received lines are written to, as bytes
// (ANSI, lines ended by carriage return and line feed). The main window owns one and opens and
// closes it with the capture command and the script's STARTLOG and STOPLOG; the
// received-character pipeline writes to it while it is open. Each write goes to the file at
// once, so a full disk shows at the write that meets it. A file left empty is deleted when it
// is closed.
#pragma once

#include <string>
#include <string_view>

namespace korvane {

class CaptureFile {
 public:
  CaptureFile() = default;
  ~CaptureFile();
  CaptureFile(const CaptureFile&) = delete;
  CaptureFile& operator=(const CaptureFile&) = delete;

  // Whether a symbolic link as the file's own name is followed (the user's choice in the file
  // dialog) or refused (a name that came with a script).
  enum class Links { Follow, Refuse };

  // Creates the file, or truncates it when it exists. A file already open is closed first.
  // Returns false (and stays closed) when the file cannot be created.
  bool Open(const std::string& path, Links links = Links::Follow);
  bool IsOpen() const { return fd_ >= 0; }
  // The path given to the last successful Open.
  const std::string& Path() const { return path_; }

  // Appends the bytes; false when the file is not open or the write failed (a full disk, a
  // removed medium). The bytes written before a failure stay in the file.
  bool Write(std::string_view bytes);

  // Closes the file; deletes it when nothing was written to it. Returns false when closing
  // failed. Closing a closed file does nothing and returns true.
  bool Close();

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace korvane
