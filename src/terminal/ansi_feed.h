// What the ANSI display does with the bytes the serial link receives, before the character
// pipeline sees them. Every byte goes through the escape-sequence splitter: the screen
// (AnsiScreen) takes the whole stream, sequences and text, as received; the pipeline, and with
// it the line buffer, the capture file, the scripts and the modem's answers, only the text.
// While a dial waits for the modem's answer nothing received is shown, as in the line display;
// the splitter still follows the stream then, so that a sequence cut by the answer stays one.
//
// The screen takes what a poll round received in one piece (Flush), so that the emulation
// parses it at once and the window paints it once.
#pragma once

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
  ByteRole Take(uint8_t received, bool shown);

  // A typed character echoed locally, as the line carries it: it is shown as it is.
  void Echo(std::string_view bytes);

  // The screen takes what came since the last call.
  void Flush();

  AnsiScreen& Screen() { return screen_; }

 private:
  AnsiScreen& screen_;
  EscapeSequenceSplitter splitter_;
  std::string pending_;
};

}  // namespace korvane
