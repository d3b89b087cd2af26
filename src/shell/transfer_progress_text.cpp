/*
 * Turns the progress reports of a transfer into one line of status text. Take adds the parts in
 * order: protocol, file and bytes, then the rate, and the time left only when there is a rate.
 * Between calls it remembers the file number and the time and byte count at which that file began
 * to move, so one object has to see the reports of a transfer in sequence. The text is put
 * together in UTF-8 and converted as it is returned.
 */
#include "shell/transfer_progress_text.h"

#include <cstdio>

#include "platform/charset.h"

namespace korvane {

namespace {

constexpr double kKilo = 1024.0;
constexpr uint32_t kRateAfterMilliseconds = 1000;
constexpr int64_t kMinute = 60;
constexpr int64_t kHour = 3600;

std::string DecimalComma(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  std::string s = text;
  for (char& c : s) {
    if (c == '.') c = ',';
  }
  return s;
}

}  // namespace

const char* ProtocolName(int32_t protocol) {
  switch (protocol) {
    case PAKETO_XMODEM_1K:
      return "XModem-1K";
    case PAKETO_YMODEM:
      return "YModem";
    case PAKETO_ZMODEM:
      return "ZModem";
    default:
      return "XModem";
  }
}

std::string RateText(double bytesPerSecond) {
  // Below 1 kB the fraction is dropped, not rounded: 850.9 gives "850 B/s". Above it, 11571 gives
  // "11,3 kB/s".
  if (bytesPerSecond < kKilo) return std::to_string(static_cast<int64_t>(bytesPerSecond)) + " B/s";
  if (bytesPerSecond < kKilo * kKilo) return DecimalComma(bytesPerSecond / kKilo) + " kB/s";
  return DecimalComma(bytesPerSecond / (kKilo * kKilo)) + " MB/s";
}

std::string TimeLeftText(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  char text[32];
  // Hours appear only when needed: 725 seconds give "12:05", 3723 give "1:02:03".
  if (seconds >= kHour) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / kHour),
                  static_cast<long long>(seconds % kHour / kMinute),
                  static_cast<long long>(seconds % kMinute));
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / kMinute),
                  static_cast<long long>(seconds % kMinute));
  }
  return text;
}

std::string TransferProgressText::Take(const PaketoProgress& progress, uint32_t ticks) {
  const std::string protocol = ProtocolName(progress.protocol);
  // Returns before the stored start is touched, so reports without a file do not disturb the rate.
  // The null test has to precede the look at the first character.
  if (progress.fileNumber == 0 || progress.fileName == nullptr || progress.fileName[0] == '\0')
    return Utf8ToAnsi(protocol + ": Synchronisieren...");
  if (progress.fileNumber != fileNumber_) {
    fileNumber_ = progress.fileNumber;
    // A new file needs its own start; the former one's would mix two files into one rate.
    started_ = false;
  }
  // The rate counts from the file's first report with bytes to move (after a handshake).
  if (!started_ && progress.stage != PAKETO_STAGE_SYNCHRONISING) {
    started_ = true;
    startTicks_ = ticks;
    // For a resumed file these are the bytes already there, which the rate leaves out.
    startBytes_ = progress.bytesDone;
  }
  std::string text = protocol + " " + progress.fileName + ": " + std::to_string(progress.bytesDone);
  if (progress.bytesTotal >= 0) text += " von " + std::to_string(progress.bytesTotal);
  text += " Bytes";
  // Unsigned subtraction stays right when the tick count wraps: from 4294967000 to 704 is 1000 ms.
  const uint32_t elapsed = ticks - startTicks_;
  // Requiring bytes beyond the start keeps the rate above zero, and the time left is divided by
  // it.
  if (started_ && elapsed >= kRateAfterMilliseconds && progress.bytesDone > startBytes_) {
    const double rate = static_cast<double>(progress.bytesDone - startBytes_) * 1000.0 /
                        static_cast<double>(elapsed);
    text += ", " + RateText(rate);
    if (progress.bytesTotal >= progress.bytesDone && progress.stage != PAKETO_STAGE_FILE_DONE) {
      // Adding 0.5 rounds to the nearest second: 87655 bytes left at 11571 a second are 7.58,
      // shown as "0:08".
      const auto left = static_cast<int64_t>(
          static_cast<double>(progress.bytesTotal - progress.bytesDone) / rate + 0.5);
      text += ", noch " + TimeLeftText(left);
    }
  }
  return Utf8ToAnsi(text);
}

}  // namespace korvane
