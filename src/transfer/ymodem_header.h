// Block 0 of a YMODEM batch: the file's name, then a NUL, then its size in decimal and, after a
// space, its modification time in octal seconds since 1970 (and more fields this library
// neither sends nor uses: the mode, a serial number). A block whose name is empty ends the
// batch. The header fills a 128-byte block, or a 1024-byte one when it does not fit, padded
// with NUL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

struct YmodemHeader {
  std::string name;      // as sent: untrusted (received_name.h makes it safe)
  int64_t size = -1;     // -1: not told
  int64_t modified = 0;  // 0: not told
};

// The data of block 0 for a file, or for the end of the batch (an empty name).
std::vector<uint8_t> BuildYmodemHeader(const YmodemHeader& header);

// The header in the data of a block 0; nothing when the data holds no NUL to end the name. An
// empty name is the end of the batch. A size or time that is not a number (or out of range)
// counts as not told.
std::optional<YmodemHeader> ParseYmodemHeader(const uint8_t* data, size_t size);

}  // namespace korvane
