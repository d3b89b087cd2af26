// The answers of the built-in modem and how it frames them on the line: words (V1) between a
// line end before and after, or numeric codes (V0) followed by a carriage return; nothing at
// all while results are quiet (Q1). The line end is the modem's S3 and S4 characters.
#pragma once

#include <cstdint>
#include <string>

namespace korvane {

enum class ModemResult { Ok, Connect, Ring, NoCarrier, Error, NoDialtone, Busy, NoAnswer };

// How results are framed at the moment: the modem's V, Q, S3 and S4 settings.
struct ResultStyle {
  bool words = true;   // V1: words, V0: numeric codes
  bool quiet = false;  // Q1: no results at all
  uint8_t carriageReturn = '\r';
  uint8_t lineFeed = '\n';
};

// The word of a result; CONNECT carries the rate ("CONNECT 2400").
std::string ResultWord(ModemResult result, uint32_t rate);

// The numeric code of a result; CONNECT has a code per rate (1 for a rate without one of its
// own).
int ResultCode(ModemResult result, uint32_t rate);

// The bytes the modem sends for a result in `style`.
std::string FrameResult(ModemResult result, uint32_t rate, const ResultStyle& style);

// An information line (ATI, ATSn?), framed as words are framed; sent whatever V and Q say.
std::string FrameInformation(const std::string& text, const ResultStyle& style);

}  // namespace korvane
