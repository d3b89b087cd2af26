// The text file a text upload reads: opened for reading only, handed out one byte at a time
// from a buffer, and closed at the end of the upload. Only a regular file is opened (a FIFO
// would block the program, a folder or device is no text to send), and a read that fails is
// told apart from the end of the file, so an upload never takes a failure for a short file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace korvane {

class UploadFile {
 public:
  // What Next found.
  enum class Read { Byte, End, Error };

  UploadFile() = default;
  ~UploadFile();
  UploadFile(const UploadFile&) = delete;
  UploadFile& operator=(const UploadFile&) = delete;

  // Opens the file at `path` (UTF-8) for reading, closing one that is still open. False when it
  // does not exist, cannot be read or is not a regular file.
  bool Open(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }

  // The next byte without taking it (Read::Byte with `byte` set), the end, or a read error.
  Read Peek(uint8_t& byte);
  // Takes the byte Peek showed.
  void Skip() { ++next_; }

  void Close();

 private:
  static constexpr size_t kBufferSize = 4096;

  int fd_ = -1;
  std::array<uint8_t, kBufferSize> buffer_{};
  size_t next_ = 0;
  size_t filled_ = 0;
};

}  // namespace korvane
