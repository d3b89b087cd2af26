// The pace of a serial line for the built-in modem: a byte takes ten bits on the line (start,
// eight data bits, stop), so a port set to 2400 bit/s carries 240 bytes a second. The pacer
// hands out the bytes a direction may pass now, in bursts of at most a fiftieth of a second,
// and says when the next one is due. Times are milliseconds of the caller's clock. Not
// synchronised; its owner guards it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace korvane {

class LinePacer {
 public:
  using Millis = int64_t;

  // Ten bits on the line for each byte.
  static constexpr uint32_t kBitsPerByte = 10;
  // Paced bytes may come in bursts of this share of a second.
  static constexpr double kBurstsPerSecond = 50.0;

  // The bytes a second a line of `bitsPerSecond` carries (at least one).
  static double BytesPerSecond(uint32_t bitsPerSecond) {
    return std::max(1.0, bitsPerSecond / static_cast<double>(kBitsPerByte));
  }

  // Starts afresh: nothing saved up, the clock read anew at the next call.
  void Restart() {
    tokens_ = 0;
    last_ = 0;
  }

  // How many bytes may pass at `now` on a line of `rate` bytes a second.
  size_t Allowance(Millis now, double rate) {
    const double burst = std::max(1.0, rate / kBurstsPerSecond);
    if (last_ == 0) last_ = now;
    tokens_ = std::min(burst, tokens_ + static_cast<double>(now - last_) * rate / 1000.0);
    last_ = now;
    return static_cast<size_t>(std::floor(tokens_));
  }

  // Notes that n of the allowed bytes passed.
  void Take(size_t n) { tokens_ = std::max(0.0, tokens_ - static_cast<double>(n)); }

  // When the next byte is due, at the earliest a millisecond after `now`.
  Millis NextByte(Millis now, double rate) const {
    const double wait = (1.0 - (tokens_ - std::floor(tokens_))) * 1000.0 / rate;
    return now + std::max<Millis>(1, static_cast<Millis>(std::ceil(wait)));
  }

 private:
  double tokens_ = 0;
  Millis last_ = 0;
};

}  // namespace korvane
