/*
 * Feeds raw serial streams, cut at chosen places, to ParityMarkDecoder and checks the data bytes,
 * the counts of marks and whether an escape is left open. In such a stream 0xFF 0xFF is one data
 * byte 0xFF, and 0xFF 0x00 x marks x as received with an error, or as a break if x is 0. The
 * second test checks that InputFor limits a read so that its decoded bytes fit the room given.
 */
#include "platform/parity_mark_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace korvane {
namespace {

using Bytes = std::vector<uint8_t>;

struct Case {
  const char* what;
  std::vector<Bytes> reads;  // the raw stream, cut where the reads ended
  Bytes data;
  size_t errors, zeros;
  bool pending;
};

TEST(ParityMarkDecoder, DecodesMarksAndEscapesAcrossReads) {
  const Case cases[] = {
      {"plain bytes", {{'a', 0x00, 0x7F, 0xFE}}, {'a', 0x00, 0x7F, 0xFE}, 0, 0, false},
      {"doubled 0xFF is one data byte", {{'a', 0xFF, 0xFF, 'b'}}, {'a', 0xFF, 'b'}, 0, 0, false},
      {"marked byte", {{0xFF, 0x00, 'x', 'y'}}, {'x', 'y'}, 1, 0, false},
      {"marked 0 is a break", {{0xFF, 0x00, 0x00}}, {0x00}, 0, 1, false},
      {"marked 0xFF", {{0xFF, 0x00, 0xFF}}, {0xFF}, 1, 0, false},
      {"two doubled 0xFF in a row", {{0xFF, 0xFF, 0xFF, 0xFF}}, {0xFF, 0xFF}, 0, 0, false},
      {"escape cut after 0xFF", {{'a', 0xFF}, {0xFF, 'b'}}, {'a', 0xFF, 'b'}, 0, 0, false},
      {"mark cut after 0xFF", {{0xFF}, {0x00, 'x'}}, {'x'}, 1, 0, false},
      {"mark cut before its byte", {{0xFF, 0x00}, {'x'}}, {'x'}, 1, 0, false},
      {"mark cut twice", {{0xFF}, {0x00}, {0x00}}, {0x00}, 0, 1, false},
      {"unfinished at the end", {{'a', 0xFF, 0x00}}, {'a'}, 0, 0, true},
      {"stray 0xFF keeps both bytes", {{0xFF, 'z'}}, {0xFF, 'z'}, 0, 0, false},
      {"empty reads change nothing", {{}, {0xFF}, {}, {0xFF}}, {0xFF}, 0, 0, false},
  };
  for (const Case& c : cases) {
    ParityMarkDecoder decoder;
    Bytes out;
    ReceiveMarks total;
    for (const Bytes& read : c.reads) {
      // Decode appends to out and counts the marks of this call alone, hence the sums; the decoder
      // itself carries a cut escape into the next read.
      ReceiveMarks marks = decoder.Decode(read.data(), read.size(), out);
      total.errors += marks.errors;
      total.zeros += marks.zeros;
    }
    EXPECT_EQ(out, c.data) << c.what;
    EXPECT_EQ(total.errors, c.errors) << c.what;
    EXPECT_EQ(total.zeros, c.zeros) << c.what;
    EXPECT_EQ(decoder.Pending(), c.pending) << c.what;
  }
}

// However a read left the decoder, the bytes InputFor(room) allows never decode into more than
// room data bytes, whatever they are; and it keeps at most one byte spare.
TEST(ParityMarkDecoder, InputForLeavesRoomForACutMark) {
  // These leave the decoder with nothing open, after a lone 0xFF, and after 0xFF 0x00.
  const Bytes prefixes[] = {{}, {'a'}, {0xFF}, {0xFF, 0x00}, {'a', 0xFF, 0xFF}};
  const Bytes continuations[] = {
      {'z', 'z', 'z'}, {0xFF, 0xFF, 0xFF}, {0x00, 'x', 'y'}, {0xFF, 'q', 0xFF}};
  for (const Bytes& prefix : prefixes) {
    for (size_t room = 0; room <= 3; ++room) {
      for (const Bytes& more : continuations) {
        ParityMarkDecoder decoder;
        Bytes out;
        decoder.Decode(prefix.data(), prefix.size(), out);
        const size_t allowed = decoder.InputFor(room);
        EXPECT_GE(allowed + 1, room);
        out.clear();
        // The tight case is an open 0xFF followed by 'z', where one input byte yields two data
        // bytes. With room 2 only one byte may be allowed: two would yield 0xFF 'z' 'z'.
        decoder.Decode(more.data(), std::min(allowed, more.size()), out);
        EXPECT_LE(out.size(), room) << "after " << prefix.size() << " bytes, room " << room;
      }
    }
  }
}

}  // namespace
}  // namespace korvane
