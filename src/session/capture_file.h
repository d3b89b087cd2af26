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

  // Creates the file, or truncates it when it exists; a symbolic link as its name is followed
  // (the user's choice in the file dialog). A file already open is closed first. Returns false
  // (and stays closed) when the file cannot be created; errno says why.
  bool Open(const std::string& path);
  // The same for a name that came from outside (a script's): `relative` beneath `folder`,
  // without ".." and without following a symbolic link anywhere on the way
  // (platform/open_beneath.h); a name that would lead elsewhere is not opened.
  bool OpenBeneath(const std::string& folder, const std::string& relative);
  bool IsOpen() const { return fd_ >= 0; }
  // The path of the file last opened.
  const std::string& Path() const { return path_; }

  // Appends the bytes; false when the file is not open or the write failed (a full disk, a
  // removed medium). The bytes written before a failure stay in the file.
  bool Write(std::string_view bytes);

  // Closes the file; deletes it when nothing was written to it and its name still stands for
  // it (not for a link or a file put there since). Returns false when closing failed. Closing a
  // closed file does nothing and returns true.
  bool Close();

 private:
  int fd_ = -1;
  std::string path_;
  // For a file opened beneath a folder: the folder that holds it and its name there, so it is
  // deleted where it was made even when a step of its path has been replaced by a link since.
  int folder_fd_ = -1;
  std::string leaf_;
};

}  // namespace korvane
