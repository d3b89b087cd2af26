#include "transfer/io_result.h"

#include <cerrno>

namespace korvane {

IoResult CreateErrorResult(int error) {
  switch (error) {
    case ENOENT:   // a directory of the path is missing (or the name is empty)
    case ENOTDIR:  // a part of the path is not a directory
    case ENAMETOOLONG:
    case ELOOP:
      return IoResult::PathNotFound;
    case EMFILE:
    case ENFILE:
      return IoResult::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:  // the name is that of a directory
    case ETXTBSY:
    case EEXIST:
      return IoResult::AccessDenied;
    case EROFS:
      return IoResult::WriteProtected;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return IoResult::DiskWriteError;
    case ENXIO:
    case ENODEV:
      return IoResult::DriveNotReady;
    case EIO:
      return IoResult::HardwareFailure;
    default:
      return IoResult::AccessDenied;
  }
}

}  // namespace korvane
