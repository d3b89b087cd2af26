// The status an object stream keeps. It starts at Ok; the first failure sets it together with
// an info word, and from then on the stream reads only zeros and writes nothing. Loaders test
// the status after reading; no hook is called on an error.
#pragma once

#include <cstdint>

namespace korvane {

enum class StreamStatus : int16_t {
  Ok = 0,
  Error = -1,       // the system reported an error on read or write; info = errno
  InitError = -2,   // the file could not be opened or created; info = errno
  ReadError = -3,   // fewer bytes were left than asked for, or the data cannot be what it says
  WriteError = -4,  // fewer bytes were written than asked for, or a text too long to store
  GetError = -5,    // a typed object with an unregistered type id was read; info = the id
  PutError = -6,    // an object of an unregistered type was to be written; info = its type id
};

}  // namespace korvane
