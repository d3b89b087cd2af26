// I/O result numbers of the data file, in the numbering callers of the transfer library know
// (3 path not found, 5 access denied, 103 file not open, ...), and the mapping of the host's
// errno values onto them.
#pragma once

#include <cstdint>

namespace korvane {

enum class IoResult : int16_t {
  Ok = 0,
  FileNotFound = 2,
  PathNotFound = 3,
  TooManyOpenFiles = 4,
  AccessDenied = 5,
  InvalidDrive = 15,
  DiskReadError = 100,
  DiskWriteError = 101,
  FileNotOpen = 103,
  WriteProtected = 150,
  DriveNotReady = 152,
  HardwareFailure = 162,
};

constexpr int16_t Code(IoResult r) {
  return static_cast<int16_t>(r);
}

// The I/O result of a failed create of a file, from the errno the host gave.
IoResult CreateErrorResult(int error);

}  // namespace korvane
