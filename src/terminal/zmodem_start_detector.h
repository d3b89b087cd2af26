// Watches the bytes the terminal receives for the start of a ZMODEM sender: "**", ZDLE, "B00",
// the beginning of its ZRQINIT hex header (the "rz" line a sender prints before it is ordinary
// text). The match may be split over any number of reads; the terminal starts a receive when
// it is complete, and hands the transfer the bytes from the match's start on.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvane {

class ZmodemStartDetector {
 public:
  // The bytes that announce a ZMODEM sender.
  static constexpr uint8_t kStart[] = {'*', '*', 0x18, 'B', '0', '0'};
  static constexpr size_t kStartLength = sizeof kStart;

  // Takes received bytes; true when they complete the start. `end` (when not null) is then the
  // offset in `bytes` just after it, and the start itself began kStartLength bytes before
  // (which may lie in earlier reads). After a match the detector looks for the next one.
  bool Take(const uint8_t* bytes, size_t count, size_t* end = nullptr);
  // Forgets a partial match (say, when the line was closed).
  void Reset() { matched_ = 0; }

 private:
  size_t matched_ = 0;  // bytes of kStart matched so far
};

}  // namespace korvane
