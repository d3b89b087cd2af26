// The ZMODEM frame decoder as the remote side feeds it: any bytes, split into headers,
// subpackets, damaged frames and cancels, with the file info of every subpacket read as a ZFILE
// offer would be. Checked beside the sanitizers: a subpacket never exceeds the decoder's limit
// and encodes back to bytes that decode to the same data.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "transfer/zmodem_file_info.h"
#include "transfer/zmodem_frames.h"

namespace {

using korvane::zmodem::FrameDecoder;
using korvane::zmodem::FrameEvent;

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

void CheckRoundTrip(const std::vector<uint8_t>& data, korvane::zmodem::SubpacketEnd end,
                    bool crc32) {
  korvane::zmodem::Escaper escaper(data.size() % 2 == 0);
  std::vector<uint8_t> wire;
  korvane::zmodem::AppendBinaryHeader(
      wire, korvane::zmodem::Header::Position(korvane::zmodem::FrameType::ZDATA, 0), crc32,
      escaper);
  korvane::zmodem::AppendSubpacket(wire, data.data(), data.size(), end, crc32, escaper);
  FrameDecoder decoder;
  int subpackets = 0;
  for (uint8_t b : wire) {
    if (auto event = decoder.Take(b)) {
      if (event->kind == FrameEvent::Kind::Subpacket) {
        Check(decoder.Data() == data);
        Check(event->end == end);
        ++subpackets;
      } else {
        Check(event->kind == FrameEvent::Kind::Header);
      }
    }
  }
  Check(subpackets == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FrameDecoder decoder;
  bool crc32 = false;
  for (std::size_t i = 0; i < size; ++i) {
    const auto event = decoder.Take(data[i]);
    if (!event) continue;
    if (event->kind == FrameEvent::Kind::Header) {
      crc32 = event->form == korvane::zmodem::HeaderForm::Binary32;
    } else if (event->kind == FrameEvent::Kind::Subpacket) {
      const std::vector<uint8_t>& got = decoder.Data();
      Check(got.size() <= FrameDecoder::kMaxSubpacket);
      CheckRoundTrip(got, event->end, crc32);
      if (const auto info = korvane::zmodem::ParseFileInfo(got.data(), got.size()))
        Check(info->name.find('\0') == std::string::npos);
    }
  }
  return 0;
}
