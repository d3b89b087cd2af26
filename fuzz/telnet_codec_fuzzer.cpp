// The telnet codec fed what a hostile server sends: any bytes, cut into reads anywhere, with
// the urgent-data notices (BeginSynch, EndSynch) and the program's terminal changes coming
// between them. Checked beside the sanitizers: data never grows, our answers stay within a
// fixed share of what came in, escaping never more than doubles, and what one codec sends
// another one reads back unchanged.
//
// The input is a list of steps; each step's first byte says what it is (its low two bits)
// and how long (the rest):
//   0  the next (n + 1) bytes arrive in one read
//   1  BeginSynch (the system reports urgent data)   2  EndSynch
//   3  SetTerminal: a type of n % 41 bytes, then the grid's four bytes
// The first byte chooses whether the codec starts with a known terminal and a Start().
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/modem/telnet_codec.h"

namespace {

using korvane::TelnetCodec;
using Bytes = std::vector<uint8_t>;

// Our answers to n bytes: at most a refusal or an agreement with its size for each three bytes
// (DO NAWS: WILL NAWS and the size, 16 bytes with every byte of the size doubled), one such
// answer more for a command the read before had begun, and the limited answers to
// TERMINAL-TYPE on top.
constexpr size_t kMostReplyPerByte = 6;
constexpr size_t kMostCarriedReply = 16;
constexpr size_t kTypeAnswers = TelnetCodec::kTypeAnswerLimit * (6 + TelnetCodec::kMaxTypeLength);
// What SetTerminal may answer: taking back two options, or a size and two offers.
constexpr size_t kMostTerminalReply = 32;

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

// Send and Receive of two fresh codecs that agreed on binary mode, or on none.
void CheckRoundTrip(const uint8_t* data, size_t size, bool binary) {
  TelnetCodec sender;
  TelnetCodec receiver;
  Bytes ignored;
  Bytes data2;
  sender.Start();
  receiver.Start();
  if (binary) {
    const Bytes agreed{TelnetCodec::kIac, TelnetCodec::kDo,   TelnetCodec::kBinary,
                       TelnetCodec::kIac, TelnetCodec::kWill, TelnetCodec::kBinary};
    sender.Receive(agreed.data(), agreed.size(), data2, ignored);
    receiver.Receive(agreed.data(), agreed.size(), data2, ignored);
  }
  Bytes line;
  sender.Send(data, size, line);
  Check(line.size() <= size * TelnetCodec::kMaxSendGrowth);
  Bytes back;
  receiver.Receive(line.data(), line.size(), back, ignored);
  Check(back == Bytes(data, data + size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const uint8_t setup = data[0];
  TelnetCodec codec;
  Bytes reply;
  if (setup & 1) codec.SetTerminal("ANSI", 80, 25, reply);
  if (setup & 2) codec.Start();
  size_t i = 1;
  while (i < size) {
    const uint8_t step = data[i++];
    const size_t n = step >> 2;
    switch (step & 3) {
      case 0: {
        const size_t length = std::min(n + 1, size - i);
        Bytes got;
        reply.clear();
        codec.Receive(data + i, length, got, reply);
        Check(got.size() <= length);
        Check(reply.size() <= kMostReplyPerByte * length + kMostCarriedReply + kTypeAnswers);
        i += length;
        break;
      }
      case 1:
        codec.BeginSynch();
        break;
      case 2:
        codec.EndSynch();
        break;
      case 3: {
        const size_t length = std::min(n % (TelnetCodec::kMaxTypeLength + 1), size - i);
        const std::string type(reinterpret_cast<const char*>(data + i), length);
        i += length;
        uint8_t grid[4] = {};
        for (uint8_t& b : grid)
          if (i < size) b = data[i++];
        reply.clear();
        codec.SetTerminal(type, static_cast<uint16_t>(grid[0] << 8 | grid[1]),
                          static_cast<uint16_t>(grid[2] << 8 | grid[3]), reply);
        Check(reply.size() <= kMostTerminalReply);
        break;
      }
    }
  }
  CheckRoundTrip(data + 1, size - 1, (setup & 4) != 0);
  return 0;
}
