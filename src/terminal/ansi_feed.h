// What the ANSI display does with the bytes the serial link receives, before the character
// pipeline sees them. Every byte goes through the escape-sequence splitter: the screen
// (AnsiScreen) takes the whole stream, sequences and text, as received; the pipeline, and with
// it the line buffer, the capture file, the scripts and the modem's answers, only the text.
// While a dial waits for the modem's answer nothing received is shown, as in the line display;
// the splitter still follows the stream then, so that a sequence cut by the answer stays one.
//
// The screen takes what the poll received in larger pieces (Flush), so that the emulation
// parses them in runs and the window paints them once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/ansi_screen.h"
#include "terminal/escape_sequence_splitter.h"

namespace korvane {

class AnsiFeed {
 public:
  // The screen must outlive the feed.
  explicit AnsiFeed(AnsiScreen& screen) : screen_(screen) {}

  // A received byte (in the line's character set): its role for the pipeline. `shown` is false
  // while nothing received is to be shown (a dial waits for the modem's answer).
  ByteRole Take(uint8_t received, bool shown) {
    const ByteRole role = splitter_.Take(received);
    if (shown && role != ByteRole::Dropped && role != ByteRole::Bell) {
      pending_.push_back(static_cast<char>(received));
    }
    return role;
  }

  // The printable text at the front of `received`, as Take takes each of its bytes (all of
  // them Text): how many bytes that was (none while a sequence is under way).
  size_t TakeTextRun(std::string_view received, bool shown) {
    const size_t n = splitter_.TakeTextRun(received);
    if (shown) pending_.append(received.data(), n);
    return n;
  }

  // A plain CSI sequence whole at the front of `received`, as Take takes each of its bytes (all
  // of them Sequence): its length, or 0 with nothing taken (see
  // EscapeSequenceSplitter::TakePlainCsi).
  size_t TakePlainCsi(std::string_view received, bool shown) {
    const size_t n = splitter_.TakePlainCsi(received);
    if (shown) pending_.append(received.data(), n);
    return n;
  }

  // A typed character echoed locally, as the line carries it: it is shown as it is.
  void Echo(std::string_view bytes);

  // The screen takes what came since the last call.
  void Flush();
  // How many bytes wait for the screen.
  size_t Pending() const { return pending_.size(); }

  AnsiScreen& Screen() { return screen_; }

 private:
  AnsiScreen& screen_;
  EscapeSequenceSplitter splitter_;
  std::string pending_;
};

}  // namespace korvane
