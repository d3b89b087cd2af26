// The status field's text for a transfer with a choice of protocol: the protocol, the file,
// the bytes and the total, the rate and the time left, as in
// "YModem Bericht.txt: 12345 von 100000 Bytes, 11,3 kB/s, noch 0:08". The rate is the file's
// bytes since its first report over the time since then (resumed bytes do not count); the
// rate and the time left show once a second has gone by. UTF-8 in, ANSI out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "transfer/paketo.h"

namespace korvane {

// "XModem", "XModem-1K", "YModem", "ZModem".
const char* ProtocolName(int32_t protocol);

// The text for the rate in bytes a second: "850 B/s", "11,3 kB/s", "1,2 MB/s".
std::string RateText(double bytesPerSecond);
// The time left: "0:08", "12:05", "1:02:03".
std::string TimeLeftText(int64_t seconds);

class TransferProgressText {
 public:
  // The text of a report that came at `ticks` (milliseconds); it keeps what it needs of the
  // file's first report for the rate.
  std::string Take(const PaketoProgress& progress, uint32_t ticks);

 private:
  uint32_t fileNumber_ = 0;
  bool started_ = false;
  uint32_t startTicks_ = 0;
  int64_t startBytes_ = 0;
};

}  // namespace korvane
