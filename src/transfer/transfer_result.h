// The result codes of a transfer as TRANSFER returns them. 1 to 255 are I/O results of the
// data file (see io_result.h); the named codes above 255 come from the protocol.
#pragma once

#include <cstdint>

namespace korvane {

enum class TransferResult : int16_t {
  Success = 0,
  ReservedRejected = 256,      // TRANSFER was called with Reserved other than 0
  AbortNotSent = 257,          // the abort sequence could not be written completely
  TimedOut = 258,              // no answer in time, or a control byte could not be written
  BlockNotWritten = 259,       // the receiver could not write a whole block to the file
  BlockNotAcknowledged = 260,  // the sender got no ACK for a block after 5 attempts
  Stopped = 261,               // the callback or the stop query said stop; the abort sequence went
};

constexpr int16_t Code(TransferResult r) {
  return static_cast<int16_t>(r);
}

}  // namespace korvane
