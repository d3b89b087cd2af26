// The in-band mark decoder: a three-state machine over the raw bytes.

#include "platform/parity_mark_decoder.h"

namespace korvane {

ReceiveMarks ParityMarkDecoder::Decode(const uint8_t* in, size_t n, std::vector<uint8_t>& out) {
  ReceiveMarks marks;
  for (size_t i = 0; i < n; ++i) {
    uint8_t b = in[i];
    switch (state_) {
      case State::kData:
        if (b == 0xFF)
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
          out.push_back(0xFF);
          if (b != 0xFF) out.push_back(b);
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
