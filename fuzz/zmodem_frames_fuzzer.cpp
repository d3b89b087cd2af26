// The ZMODEM frame decoder as the remote side feeds it: any bytes, split into headers,
// subpackets, damaged frames and cancels, with the file info of every subpacket read as a ZFILE
// offer would be. Checked beside the sanitizers: a subpacket never exceeds the decoder's limit
// and encodes back to bytes that decode to the same data, and a decoder given the bytes in
// pieces (taking plain data in runs) sees exactly the events of one given them one by one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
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

struct Seen {
  FrameEvent event;
  std::vector<uint8_t> data;
};

bool Same(const Seen& a, const Seen& b) {
  return a.event.kind == b.event.kind && a.event.header == b.event.header &&
         a.event.form == b.event.form && a.event.end == b.event.end && a.data == b.data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FrameDecoder decoder;
  // A second decoder takes the same bytes in pieces (their lengths from the bytes themselves)
  // and must see the same events.
  FrameDecoder pieces;
  std::vector<Seen> byByte;
  std::vector<Seen> byPiece;
  for (std::size_t at = 0; at < size;) {
    const std::size_t piece = std::min<std::size_t>(size - at, 1 + data[at] % 61);
    std::size_t used = 0;
    while (used < piece) {
      std::optional<FrameEvent> event;
      used += pieces.TakeSome(data + at + used, piece - used, event);
      if (event)
        byPiece.push_back({*event, event->kind == FrameEvent::Kind::Subpacket
                                       ? pieces.Data()
                                       : std::vector<uint8_t>()});
    }
    at += piece;
  }
  bool crc32 = false;
  for (std::size_t i = 0; i < size; ++i) {
    const auto event = decoder.Take(data[i]);
    if (!event) continue;
    byByte.push_back({*event, event->kind == FrameEvent::Kind::Subpacket ? decoder.Data()
                                                                         : std::vector<uint8_t>()});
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
  Check(byByte.size() == byPiece.size());
  for (std::size_t i = 0; i < byByte.size(); ++i) Check(Same(byByte[i], byPiece[i]));
  return 0;
}
