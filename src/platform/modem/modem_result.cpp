// Result words, codes and their framing.

#include "platform/modem/modem_result.h"

#include <array>
#include <utility>

namespace korvane {
namespace {

// The extended CONNECT codes of the common rates.
constexpr std::array<std::pair<uint32_t, int>, 10> kConnectCodes{{{300, 1},
                                                                  {1200, 5},
                                                                  {2400, 10},
                                                                  {4800, 11},
                                                                  {9600, 12},
                                                                  {14400, 15},
                                                                  {19200, 16},
                                                                  {38400, 17},
                                                                  {57600, 18},
                                                                  {115200, 19}}};

// The braces build the string from a list of two characters; with parentheses the same two values
// would mean a count and a fill character. The default style gives "\r\n". A value of 0 puts a NUL
// byte into the string, which still has length two.
std::string LineEnd(const ResultStyle& style) {
  return {static_cast<char>(style.carriageReturn), static_cast<char>(style.lineFeed)};
}

}  // namespace

// The rate is printed as given, so one outside kConnectCodes still shows: 7200 gives "CONNECT
// 7200", while ResultCode answers 1 for it.
std::string ResultWord(ModemResult result, uint32_t rate) {
  switch (result) {
    case ModemResult::Ok:
      return "OK";
    case ModemResult::Connect:
      return "CONNECT " + std::to_string(rate);
    case ModemResult::Ring:
      return "RING";
    case ModemResult::NoCarrier:
      return "NO CARRIER";
    case ModemResult::Error:
      return "ERROR";
    case ModemResult::NoDialtone:
      return "NO DIALTONE";
    case ModemResult::Busy:
      return "BUSY";
    case ModemResult::NoAnswer:
      return "NO ANSWER";
  }
  // Reached just by a value outside the enumerators, which then counts as ERROR, as it does in
  // ResultCode with 4.
  return "ERROR";
}

int ResultCode(ModemResult result, uint32_t rate) {
  switch (result) {
    case ModemResult::Ok:
      return 0;
    case ModemResult::Connect:
      for (const auto& [r, code] : kConnectCodes)
        if (r == rate) return code;
      return 1;
    case ModemResult::Ring:
      return 2;
    case ModemResult::NoCarrier:
      return 3;
    case ModemResult::Error:
      return 4;
    // The fixed codes skip 5 because it already means CONNECT at 1200.
    case ModemResult::NoDialtone:
      return 6;
    case ModemResult::Busy:
      return 7;
    case ModemResult::NoAnswer:
      return 8;
  }
  return 4;
}

std::string FrameResult(ModemResult result, uint32_t rate, const ResultStyle& style) {
  if (style.quiet) return {};
  // With the default characters CONNECT at 2400 leaves here as "10\r", and below as "\r\nCONNECT
  // 2400\r\n": the numeric form has no line end in front and no line feed.
  if (!style.words)
    return std::to_string(ResultCode(result, rate)) + static_cast<char>(style.carriageReturn);
  return LineEnd(style) + ResultWord(result, rate) + LineEnd(style);
}

std::string FrameInformation(const std::string& text, const ResultStyle& style) {
  return LineEnd(style) + text + LineEnd(style);
}

}  // namespace korvane
