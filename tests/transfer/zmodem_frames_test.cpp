// ZMODEM frames: the escaping, the header and subpacket forms on the wire, and the decoder's
// answers to good, damaged and cancelled input.
#include "transfer/zmodem_frames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transfer/zmodem_file_info.h"

namespace korvane::zmodem {
namespace {

using Bytes = std::vector<uint8_t>;
using namespace std::string_literals;

// A plain literal ends at its first NUL on the way into the string, so text with NULs inside has
// to come in as an s literal.
Bytes Of(const std::string& text) {
  return {text.begin(), text.end()};
}

// All events the decoder reports for `wire`, with the data of each subpacket.
struct Decoded {
  std::vector<FrameEvent> events;
  // Runs parallel to events: an event that is not a subpacket gets an empty entry, so data[i]
  // always belongs to events[i].
  std::vector<Bytes> data;
};

// The caller's decoder keeps its state between the bytes. Data() is copied as soon as a subpacket
// is reported, before the next byte goes in.
Decoded DecodeAll(const Bytes& wire, FrameDecoder& decoder) {
  Decoded out;
  for (uint8_t b : wire) {
    if (auto event = decoder.Take(b)) {
      out.events.push_back(*event);
      out.data.push_back(event->kind == FrameEvent::Kind::Subpacket ? decoder.Data() : Bytes());
    }
  }
  return out;
}

// Starts from a fresh decoder, so nothing is carried over from an earlier wire.
Decoded DecodeAll(const Bytes& wire) {
  FrameDecoder decoder;
  return DecodeAll(wire, decoder);
}

// The headers the lrzsz programs start with, as they put them on a terminal.
TEST(ZmodemHexHeader, MatchesWhatLrzszSends) {
  Bytes out;
  AppendHexHeader(out, Header::Position(FrameType::ZRQINIT, 0));
  // The 14 digits are type 00, four zero bytes and CRC 0000. The literal is split after \x18
  // because B and the digits after it would otherwise be read as part of the hex escape.
  EXPECT_EQ(out, Of("**\x18"
                    "B00000000000000\r\x8a\x11"));
  out.clear();
  AppendHexHeader(out, Header::Flags(FrameType::ZRINIT, CANFDX | CANOVIO | CANFC32));
  // Type 01, the bytes 00 00 00 23 and CRC be50: the three flags combine to 0x23 and travel in the
  // last of the four bytes.
  EXPECT_EQ(out, Of("**\x18"
                    "B0100000023be50\r\x8a\x11"));
  // ZACK and ZFIN end without XON.
  out.clear();
  AppendHexHeader(out, Header::Position(FrameType::ZFIN, 0));
  EXPECT_EQ(out.back(), 0x8a);
  // Reading is laxer than writing: upper-case digits, a line feed without the high bit and a
  // missing XON must all still give the header.
  const auto decoded =
      DecodeAll(Of("**\x18"
                   "B0100000023BE50\r\n"));
  ASSERT_EQ(decoded.events.size(), 1u);
  EXPECT_EQ(decoded.events[0].header, Header::Flags(FrameType::ZRINIT, 0x23));
}

// The same four bytes are read in opposite orders. 0x23 given as flags lies in bytes[3], while a
// position of 0x23 puts it in bytes[0], so the frame type decides which accessor makes sense.
TEST(ZmodemHeader, PositionIsLittleEndianAndFlagsCountFromTheEnd) {
  const Header position = Header::Position(FrameType::ZRPOS, 0x12345678);
  EXPECT_EQ(position.bytes, (std::array<uint8_t, 4>{0x78, 0x56, 0x34, 0x12}));
  EXPECT_EQ(position.Position(), 0x12345678u);
  const Header flags = Header::Flags(FrameType::ZFILE, 1, 2, 3, 4);
  EXPECT_EQ(flags.bytes, (std::array<uint8_t, 4>{4, 3, 2, 1}));
  EXPECT_EQ(flags.F0(), 1);
  EXPECT_EQ(flags.F1(), 2);
}

TEST(ZmodemEscaper, EscapesWhatALineOrAModemWouldEat) {
  struct Case {
    uint8_t byte;
    // Matters for CR alone: it is escaped after '@', and also after 0xC0, which is '@' with the
    // high bit set.
    uint8_t previous;
    // Extends the escaping to the remaining control bytes, 0x01 or 0x9F for example. 0x7F and 0xFF
    // stay as they are even then.
    bool all;
    bool escaped;
  };
  const Case cases[] = {
      {0x18, 0, false, true},   {0x98, 0, false, true},    {0x10, 0, false, true},
      {0x90, 0, false, true},   {0x11, 0, false, true},    {0x91, 0, false, true},
      {0x13, 0, false, true},   {0x93, 0, false, true},    {0x0D, '@', false, true},
      {0x8D, '@', false, true}, {0x0D, 0xC0, false, true}, {0x0D, 'A', false, false},
      {0x01, 0, false, false},  {0x01, 0, true, true},     {0x81, 0, true, true},
      {0x9F, 0, true, true},    {0x20, 0, true, false},    {0x7F, 0, true, false},
      {0xFF, 0, true, false},   {'*', 0, true, false},     {0x0D, 0, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Escaper::MustEscape(c.byte, c.previous, c.all), c.escaped)
        << "byte " << int{c.byte} << " after " << int{c.previous} << " all " << c.all;
  }
  // The escaped form is ZDLE and the byte with bit 6 flipped; an escaped NUL puts '@' on
  // the wire, so a CR after it is escaped too.
  Escaper escaper(true);
  Bytes out;
  const Bytes data{0x00, 0x0D, 0x18};
  escaper.Put(out, data.data(), data.size());
  // Worked through: 0x00 becomes 0x40, 0x0D becomes 0x4D and 0x18 becomes 0x58, each behind its
  // own ZDLE.
  EXPECT_EQ(out, (Bytes{ZDLE, 0x40, ZDLE, 0x4D, ZDLE, 0x58}));
}

// Every form of header and subpacket comes back from the decoder as it went in, with any
// byte value in the data, escaping all control bytes or not, with flow control bytes the line
// inserted anywhere.
TEST(ZmodemDecoder, TakesBackWhatWasEncoded) {
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  for (const bool crc32 : {false, true}) {
    for (const bool escapeAll : {false, true}) {
      for (const bool flowControl : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "crc32 " << crc32 << " escape all " << escapeAll
                                          << " XON/XOFF " << flowControl);
        Escaper escaper(escapeAll);
        // Text in front of the first header, which the decoder must pass over without an event.
        Bytes wire = Of("rz\r");
        AppendHexHeader(wire, Header::Position(FrameType::ZRPOS, 77));
        // On the wire the position starts with 0x98, a byte that must be escaped, so the header's
        // own bytes go through the escaping too and not just the data.
        const Header data = Header::Position(FrameType::ZDATA, 0xFEDCBA98);
        AppendBinaryHeader(wire, data, crc32, escaper);
        // ZCRCG and ZCRCQ leave the frame open, so the decoder has to expect another subpacket
        // after each. ZCRCW closes it, and a header comes next.
        AppendSubpacket(wire, all.data(), all.size(), SubpacketEnd::ZCRCG, crc32, escaper);
        AppendSubpacket(wire, all.data(), 3, SubpacketEnd::ZCRCQ, crc32, escaper);
        // An empty subpacket is still an event of its own, with its end and CRC; the null pointer
        // goes with a length of 0.
        AppendSubpacket(wire, nullptr, 0, SubpacketEnd::ZCRCW, crc32, escaper);
        AppendBinaryHeader(wire, Header::Position(FrameType::ZEOF, 259), crc32, escaper);
        if (flowControl) {
          Bytes noisy;
          for (size_t i = 0; i < wire.size(); ++i) {
            noisy.push_back(wire[i]);
            // Hits i = 3, 10, 17 and so on. As 7 is odd, the parity alternates: XON after 3, XOFF
            // with the high bit after 10. The decoder can drop such raw bytes anywhere because the
            // escaper never lets the same values from the data out unescaped.
            if (i % 7 == 3) noisy.push_back(i % 2 != 0 ? XON : (XOFF | 0x80));
          }
          wire = noisy;
        }
        const Decoded got = DecodeAll(wire);
        // The hex header, the ZDATA header, three subpackets and ZEOF; neither the leading text
        // nor the inserted bytes may add an event.
        ASSERT_EQ(got.events.size(), 6u);
        EXPECT_EQ(got.events[0].header, Header::Position(FrameType::ZRPOS, 77));
        EXPECT_EQ(got.events[0].form, HeaderForm::Hex);
        EXPECT_EQ(got.events[1].header, data);
        // The header's form also sets the CRC width of the subpackets behind it, which is why both
        // are written with the same crc32.
        EXPECT_EQ(got.events[1].form, crc32 ? HeaderForm::Binary32 : HeaderForm::Binary16);
        EXPECT_EQ(got.events[2].end, SubpacketEnd::ZCRCG);
        EXPECT_EQ(got.data[2], all);
        EXPECT_EQ(got.events[3].end, SubpacketEnd::ZCRCQ);
        EXPECT_EQ(got.data[3], Bytes(all.begin(), all.begin() + 3));
        EXPECT_EQ(got.events[4].end, SubpacketEnd::ZCRCW);
        EXPECT_TRUE(got.data[4].empty());
        EXPECT_EQ(got.events[5].header.type, FrameType::ZEOF);
        EXPECT_EQ(got.events[5].header.Position(), 259u);
      }
    }
  }
}

TEST(ZmodemDecoder, TakesTheRubEscapesAndSkipsTheHexHeadersLineEnd) {
  // A hex ZFILE header (CRC-16 data follows) ends in CR LF, which is not data.
  Bytes wire;
  AppendHexHeader(wire, Header::Flags(FrameType::ZFILE, ZCBIN));
  const Bytes data{0x7F, 0xFF, 'x'};
  Escaper escaper;
  // 0x7F and 0xFF as ZRUB0 and ZRUB1.
  wire.insert(wire.end(), {ZDLE, ZRUB0, ZDLE, ZRUB1, 'x', ZDLE, 'k'});
  // The end character counts in the CRC, but the ZDLE in front of it does not.
  const uint8_t end = 'k';
  // The CRC covers the data as decoded, 7F FF 78, and not the escape pairs on the wire. The first
  // result seeds the second call, which adds the end character.
  const uint16_t crc = Crc16(Crc16(0, data.data(), data.size()), &end, 1);
  // High byte first, and through the escaper, since a CRC byte can have any value, ZDLE included.
  escaper.Put(wire, static_cast<uint8_t>(crc >> 8));
  escaper.Put(wire, static_cast<uint8_t>(crc));
  const Decoded got = DecodeAll(wire);
  ASSERT_EQ(got.events.size(), 2u);
  EXPECT_EQ(got.events[1].kind, FrameEvent::Kind::Subpacket);
  // Had the header's CR LF been taken as data, the content would start with them and the CRC would
  // fail.
  EXPECT_EQ(got.data[1], data);
}

// Damage at each place of a frame gives a Bad event and the decoder finds the next frame.
TEST(ZmodemDecoder, ReportsDamageAndFindsTheNextFrame) {
  // The letter 'a' is never escaped, so each payload byte takes one place on the wire and the
  // indices 30 and 60 below surely land in the data.
  const Bytes payload(100, 'a');
  struct Case {
    const char* what;
    bool crc32;
    bool hex;
    size_t damaged;  // index from the frame's start whose byte gets bit 0 flipped
    FrameEvent::Kind expected;
  };
  // Hex header: "**" ZDLE "B" and 14 digits; binary: ZPAD ZDLE "A"/"C" and 7 or 9 bytes.
  const Case cases[] = {
      {"hex type digit", false, true, 5, FrameEvent::Kind::BadHeader},
      {"hex crc digit", false, true, 17, FrameEvent::Kind::BadHeader},
      {"binary16 position", false, false, 4, FrameEvent::Kind::BadHeader},
      {"binary32 crc", true, false, 10, FrameEvent::Kind::BadHeader},
      {"binary16 data", false, false, 30, FrameEvent::Kind::BadSubpacket},
      {"binary32 data", true, false, 60, FrameEvent::Kind::BadSubpacket},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Escaper escaper;
    Bytes wire;
    const Header data = Header::Position(FrameType::ZDATA, 0);
    if (c.hex)
      AppendHexHeader(wire, data);
    else
      AppendBinaryHeader(wire, data, c.crc32, escaper);
    AppendSubpacket(wire, payload.data(), payload.size(), SubpacketEnd::ZCRCE, c.crc32, escaper);
    // For the hex type this turns the 'a' of "0a" into a backquote, which is no hex digit. In the
    // binary position 0 becomes 1, still a readable header, and only the CRC gives it away.
    wire[c.damaged] ^= 0x01;
    AppendHexHeader(wire, Header::Position(FrameType::ZEOF, 100));
    const Decoded got = DecodeAll(wire);
    ASSERT_GE(got.events.size(), 2u);
    bool sawDamage = false;
    for (const FrameEvent& e : got.events) sawDamage |= e.kind == c.expected;
    EXPECT_TRUE(sawDamage);
    // After a bad header the intact subpacket behind it must not be reported either, because
    // nothing valid says where its data belongs.
    for (const FrameEvent& e : got.events) EXPECT_NE(e.kind, FrameEvent::Kind::Subpacket);
    // The undamaged header has to come last, which shows that the decoder got back in step within
    // the same stream.
    EXPECT_EQ(got.events.back().header, Header::Position(FrameType::ZEOF, 100));
  }
}

TEST(ZmodemDecoder, RefusesBadEscapesAndOverlongSubpackets) {
  Escaper escaper;
  Bytes badEscape;
  AppendBinaryHeader(badEscape, Header::Position(FrameType::ZDATA, 0), false, escaper);
  // ZDLE followed by 0x05 is neither an escaped byte nor a subpacket end, so the event is due at
  // once, without waiting for an end or a CRC.
  badEscape.insert(badEscape.end(), {'a', ZDLE, 0x05});
  EXPECT_EQ(DecodeAll(badEscape).events.back().kind, FrameEvent::Kind::BadSubpacket);

  Bytes overlong;
  AppendBinaryHeader(overlong, Header::Position(FrameType::ZDATA, 0), true, escaper);
  // One byte over the limit and otherwise well formed with a correct CRC, so the length alone
  // makes it bad.
  const Bytes big(FrameDecoder::kMaxSubpacket + 1, 'b');
  AppendSubpacket(overlong, big.data(), big.size(), SubpacketEnd::ZCRCE, true, escaper);
  const Decoded got = DecodeAll(overlong);
  // One bad event for the whole subpacket: the rest of its bytes and its end must pass silently.
  ASSERT_EQ(got.events.size(), 2u);
  EXPECT_EQ(got.events[1].kind, FrameEvent::Kind::BadSubpacket);
}

TEST(ZmodemDecoder, FiveCanInARowCancel) {
  struct Case {
    Bytes wire;
    bool cancels;
  };
  // CAN and ZDLE are the same byte, 0x18, so only an unbroken run can tell a cancel from escapes.
  // The third row has five CAN in all, but the 'x' starts the count again. With eight, the three
  // extra ones must not put another event after the cancel.
  const Case cases[] = {
      {Bytes(5, CAN), true},
      {Bytes(8, CAN), true},
      {{CAN, CAN, CAN, CAN, 'x', CAN}, false},
      // In the middle of a subpacket.
      {{ZPAD, ZDLE, ZBIN, 10, 0, 0, 0, 0, 'a', 'b', CAN, CAN, CAN, CAN, CAN}, true},
  };
  for (const Case& c : cases) {
    const Decoded got = DecodeAll(c.wire);
    const bool cancelled =
        !got.events.empty() && got.events.back().kind == FrameEvent::Kind::Cancel;
    EXPECT_EQ(cancelled, c.cancels) << ::testing::PrintToString(c.wire);
  }
}

TEST(ZmodemFileInfo, ReadsTheFieldsThatAreThere) {
  struct Case {
    std::string subpacket;
    bool parsed;
    std::string name;
    // Empty means that the field was absent or unreadable, which a size of 0 would not tell apart
    // from an empty file.
    std::optional<uint64_t> size;
    std::optional<int64_t> modified;
    std::optional<uint32_t> filesLeft;
  };
  using std::nullopt;
  // The fields after the name are read from left to right, size in decimal and date in octal, and
  // the first unreadable one ends the reading. After "abc" or a size too large for 64 bits, the
  // valid 1 behind it is ignored too, while "5 9" keeps the size 5. Without a NUL after the name
  // the whole subpacket is refused.
  const Case cases[] = {
      {"a b.txt\0"
       "1234 14567 100644 0 3 9999\0"s,
       true, "a b.txt", 1234, 014567, 3},
      {"x\0"
       "12\0"s,
       true, "x", 12, nullopt, nullopt},
      {"x\0"s, true, "x", nullopt, nullopt, nullopt},
      {"x\0"
       "abc 1\0"s,
       true, "x", nullopt, nullopt, nullopt},
      {"x\0"
       "99999999999999999999999 1\0"s,
       true, "x", nullopt, nullopt, nullopt},
      {"x\0"
       "5 9\0"s,
       true, "x", 5, nullopt, nullopt},  // 9 is no octal digit
      {"no end", false, "", nullopt, nullopt, nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.subpacket));
    // The length is passed along because the NUL after the name lies inside the data.
    const auto info =
        ParseFileInfo(reinterpret_cast<const uint8_t*>(c.subpacket.data()), c.subpacket.size());
    ASSERT_EQ(info.has_value(), c.parsed);
    if (!info) continue;
    EXPECT_EQ(info->name, c.name);
    EXPECT_EQ(info->size, c.size);
    EXPECT_EQ(info->modified, c.modified);
    EXPECT_EQ(info->filesLeft, c.filesLeft);
  }
  // The octal constants show the bases: 10 is written in decimal, 0777 and 0100644 as the octal
  // digits 777 and 100644. The 0 after them does not come from the values given here.
  FileInfo info{"Grüße.txt", 10, 0777, 0100644, 2, 20};
  const Bytes formatted = FormatFileInfo(info);
  EXPECT_EQ(std::string(formatted.begin(), formatted.end()),
            "Grüße.txt\0"
            "10 777 100644 0 2 20\0"s);
  const auto back = ParseFileInfo(formatted.data(), formatted.size());
  ASSERT_TRUE(back);
  // The table above does not compare bytesLeft, so the last field is checked here.
  EXPECT_EQ(back->bytesLeft, 20u);
}

}  // namespace
}  // namespace korvane::zmodem
