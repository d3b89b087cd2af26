// The subpacket of a ZMODEM file offer (ZFILE): the file's name, a NUL, then its length in
// decimal, its modification time in octal seconds since 1970, its mode in octal, a serial
// number, the files and bytes still to come, separated by spaces and ended by a NUL. Every
// field after the name may be missing; the name is the sender's and is not checked here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvane::zmodem {

struct FileInfo {
  std::string name;
  std::optional<uint64_t> size;
  std::optional<int64_t> modified;  // seconds since 1970
  std::optional<uint32_t> mode;
  std::optional<uint32_t> filesLeft;  // this one included
  std::optional<uint64_t> bytesLeft;  // this one included
};

// The file info of a ZFILE subpacket; nothing when the subpacket holds no NUL-ended name.
// A field that is not a number ends the fields read.
std::optional<FileInfo> ParseFileInfo(const uint8_t* data, size_t count);

// The subpacket that offers `info`: the fields up to the last one given.
std::vector<uint8_t> FormatFileInfo(const FileInfo& info);

}  // namespace korvane::zmodem
