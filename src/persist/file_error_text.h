// Why a file could not be opened, read or written, in the program's German, for the messages
// that tell the user about one of its own files.
#pragma once

#include <string>

namespace korvane {

// The reason for the system's error code `error` (errno): the common ones in words of their
// own, any other as the system's text with its number.
std::string FileErrorText(int error);

}  // namespace korvane
