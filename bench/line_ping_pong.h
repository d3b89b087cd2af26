// The bound the line itself sets on a stop-and-wait transfer: one end writes a block-sized
// frame with one blocking write, the other end reads it whole and answers with one byte, as
// often as the transfer has blocks. No protocol code and no comm driver take part, only the
// two terminals of a LineLink, so its rate is what no XMODEM pair on that line can beat.
#pragma once

#include <cstddef>

#include "transfer/line_link.h"

namespace korvane::bench {

// The frame of one block on the line: SOH, number, complement, 128 data bytes, CRC.
constexpr size_t kPingFrameBytes = 133;
// The data bytes a frame stands for.
constexpr size_t kPingDataBytes = 128;

struct PingPongResult {
  double seconds = 0;  // from the first frame's write to the last answer's arrival
  double cpu = 0;      // CPU seconds of the two ends' threads (the relay not counted)
  bool ok = false;
};

// Runs `frames` round trips from end A to end B of `link` and back, each a frame of
// `frameBytes` bytes answered by one byte. With one-byte frames it is the line's round trip,
// the limit of any stop-and-wait protocol on it.
PingPongResult LinePingPong(korvane::testing::LineLink& link, size_t frames,
                            size_t frameBytes = kPingFrameBytes);

}  // namespace korvane::bench
