// Reading the terminal driver's in-band error marks. With PARMRK set (and ISTRIP clear) the
// driver passes a byte received with a parity or framing error as 0xFF 0x00 byte, a break as
// 0xFF 0x00 0x00, and a genuine 0xFF doubled as 0xFF 0xFF. The decoder turns that stream back
// into the data bytes and counts the marks; a sequence cut by the end of one read is finished
// by the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvane {

struct ReceiveMarks {
  size_t errors = 0;  // marked bytes other than 0: parity or framing errors
  size_t zeros = 0;   // marked 0 bytes: a break, or a framing error on a 0 byte
};

class ParityMarkDecoder {
 public:
  // Decodes n raw bytes, appending the data bytes to out (a marked byte is passed on as
  // received). Returns the marks completed within these bytes.
  ReceiveMarks Decode(const uint8_t* in, size_t n, std::vector<uint8_t>& out);

  // True while the end of the last read left a mark unfinished.
  bool Pending() const { return state_ != State::kData; }

  // The most raw bytes that decode into at most `room` data bytes. A raw byte gives at most
  // one data byte, except right after a 0xFF cut off by the end of a read: a following byte
  // other than 0x00 and 0xFF gives that 0xFF and itself, so one byte of room stays spare.
  size_t InputFor(size_t room) const {
    const size_t spare = state_ == State::kEscape ? 1 : 0;
    return room > spare ? room - spare : 0;
  }

 private:
  enum class State { kData, kEscape, kMark };
  State state_ = State::kData;
};

}  // namespace korvane
