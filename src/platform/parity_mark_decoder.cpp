// The in-band mark decoder: a three-state machine over the raw bytes.

#include "platform/parity_mark_decoder.h"

#include <cstring>

namespace korvane {
namespace {

// The byte that opens a mark; doubled, it is a data byte of its own.
constexpr uint8_t kMarkByte = 0xFF;

}  // namespace

ReceiveMarks ParityMarkDecoder::Decode(const uint8_t* in, size_t n, std::vector<uint8_t>& out) {
  ReceiveMarks marks;
  for (size_t i = 0; i < n; ++i) {
    if (state_ == State::kData) {
      // Data up to the next mark's 0xFF goes out in one piece.
      const void* mark = std::memchr(in + i, kMarkByte, n - i);
      const size_t end =
          mark != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(mark) - in) : n;
      out.insert(out.end(), in + i, in + end);
      if (end == n) break;
      i = end;
    }
    uint8_t b = in[i];
    switch (state_) {
      case State::kData:
        if (b == kMarkByte)
          state_ = State::kEscape;
        else
          out.push_back(b);
        break;
      case State::kEscape:
        if (b == 0x00) {
          state_ = State::kMark;
        } else {
          // 0xFF 0xFF is a data 0xFF; anything else after a lone 0xFF (which the driver does
          // not send) is taken as two data bytes rather than lost.
          out.push_back(kMarkByte);
          if (b != kMarkByte) out.push_back(b);
          state_ = State::kData;
        }
        break;
      case State::kMark:
        out.push_back(b);
        if (b == 0)
          ++marks.zeros;
        else
          ++marks.errors;
        state_ = State::kData;
        break;
    }
  }
  return marks;
}

}  // namespace korvane
