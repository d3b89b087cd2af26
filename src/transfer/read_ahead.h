// The file a transfer sends, read in large pieces: the sender takes 128 bytes per block, and
// one read of the file per block would put a system call between every ACK and the next
// block. What a read brings is handed out in order; the end of the file and a read error are
// reported where they were met, as a plain read would have reported them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/posix_io.h"

namespace korvane {

class ReadAhead {
 public:
  // The bytes one read of the file asks for: 32 blocks.
  static constexpr size_t kChunk = 4096;

  // Reads from fd, which stays the caller's.
  explicit ReadAhead(int fd) : fd_(fd), buffer_(kChunk) {}

  // Takes the next `count` bytes into out, like ReadFully: fewer at the end of the file, and a
  // failed read is reported (with the bytes before it) once those bytes are reached. After the
  // end of the file, the next call reads the file again.
  IoTransfer Read(uint8_t* out, size_t count);

 private:
  int fd_;
  std::vector<uint8_t> buffer_;
  size_t next_ = 0;     // the first byte not handed out yet
  size_t end_ = 0;      // the end of what the last read brought
  bool atEnd_ = false;  // the last read met the end of the file
  int error_ = 0;       // the last read failed, after the bytes up to end_
};

}  // namespace korvane
