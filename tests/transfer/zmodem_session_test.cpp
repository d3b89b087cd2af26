// The ZMODEM sessions over a scripted port: the receiver's choice for an offered file whose
// name exists, and the cancel sequence both ways.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_directory.h"
#include "transfer/download_folder.h"
#include "transfer/fake_port.h"
#include "transfer/paketo.h"
#include "transfer/sample_files.h"
#include "transfer/transfer_line.h"
#include "transfer/zmodem_file_info.h"
#include "transfer/zmodem_frames.h"
#include "transfer/zmodem_link.h"
#include "transfer/zmodem_receiver.h"

namespace korvane::zmodem {
namespace {

using korvane::testing::AttachedFakePort;
using korvane::testing::Bytes;

// Offers carry this date, and the cases below shift an existing file's date against it, so equal
// or unequal is decided by the test alone and not by the clock.
constexpr int64_t kDate = 1700000000;

// The headers in what the engine wrote.
std::vector<Header> HeadersIn(const Bytes& written) {
  FrameDecoder decoder;
  std::vector<Header> headers;
  for (uint8_t b : written) {
    auto event = decoder.Take(b);
    if (event && event->kind == FrameEvent::Kind::Header) headers.push_back(event->header);
  }
  return headers;
}

// Builds what a sender puts on the wire to offer a file: a ZFILE header with the conversion in its
// flags, then the file info as one subpacket. A single escaper serves both parts, because they
// form one stream.
Bytes Offer(const FileInfo& info, uint8_t conversion) {
  Escaper escaper;
  Bytes wire;
  AppendBinaryHeader(wire, Header::Flags(FrameType::ZFILE, conversion), true, escaper);
  const Bytes data = FormatFileInfo(info);
  AppendSubpacket(wire, data.data(), data.size(), SubpacketEnd::ZCRCW, true, escaper);
  return wire;
}

// ASSERT_EQ returns from this helper alone: a failure is recorded, but the calling test runs on.
void SetDate(const std::string& path, int64_t date) {
  // The first entry is the access time, left as it is; the second sets the modification time, in
  // whole seconds.
  const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(date), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(ZmodemReceiverChoice, ResumesOnlyTheStartOfTheOfferedFile) {
  const Bytes sent = korvane::testing::SampleBytes(300, 1);
  struct Case {
    const char* what;
    // No value means the folder starts empty. The size may exceed the offer's 300 bytes.
    std::optional<size_t> existing;  // bytes of `sent` (or of other bytes) already there
    bool sameBytes;
    int64_t existingDate;
    uint8_t conversion;
    ExistingFile setting;
    bool asksCrc;                  // the receiver compares the start with ZCRC
    std::optional<uint32_t> rpos;  // the ZRPOS answer; nothing: ZSKIP
  };
  // All rows face the same 300-byte offer. With 100 matching bytes of the same date the receiver
  // answers ZRPOS 100 without asking for a CRC; with all 300 it skips. A date 60 seconds off makes
  // it ask first, and the CRC then decides between 100 and 0. Overwrite and KeepBoth start at 0
  // even though the bytes match.
  const Case cases[] = {
      {"no such file", std::nullopt, true, kDate, ZCBIN, ExistingFile::Resume, false, 0},
      {"start of the same date", 100, true, kDate, ZCBIN, ExistingFile::Resume, false, 100},
      {"whole and of the same date", 300, true, kDate, ZCBIN, ExistingFile::Resume, false,
       std::nullopt},
      {"other date, same start", 100, true, kDate - 60, ZCBIN, ExistingFile::Resume, true, 100},
      {"other date, other start", 100, false, kDate - 60, ZCBIN, ExistingFile::Resume, true, 0},
      {"sender asks for resume", 100, false, kDate - 60, ZCRESUM, ExistingFile::Resume, false, 100},
      {"longer than the offer", 400, true, kDate, ZCBIN, ExistingFile::Resume, false, 0},
      {"overwrite", 100, true, kDate, ZCBIN, ExistingFile::Overwrite, false, 0},
      {"keep both", 100, true, kDate, ZCBIN, ExistingFile::KeepBoth, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    korvane::testing::TempDirectory folder;
    if (c.existing) {
      Bytes there = c.sameBytes ? sent : korvane::testing::SampleBytes(300, 2);
      // Cuts the sample to 100 bytes, or for 400 pads the 300 with 100 'x'.
      there.resize(*c.existing, 'x');
      korvane::testing::WriteWholeFile(folder.File("f.bin"), there);
      // The date has to be set after the write, which would otherwise leave the current time on
      // the file.
      SetDate(folder.File("f.bin"), c.existingDate);
    }
    auto downloads = DownloadFolder::Open(folder.Path(), c.setting);
    ASSERT_TRUE(downloads);
    AttachedFakePort fake;
    bool askedCrc = false;
    fake.port().onWrite = [&](const Bytes& chunk) {
      for (const Header& h : HeadersIn(chunk)) {
        if (h.type != FrameType::ZCRC) continue;
        askedCrc = true;
        const uint32_t length = h.Position();
        Bytes answer;
        // The reply carries the CRC in the header's position field, taken over the first `length`
        // bytes of the offered file. For a request of 100 it covers sent[0] to sent[99], so a file
        // made from seed 2 does not match and the transfer starts at 0.
        AppendHexHeader(answer, Header::Position(FrameType::ZCRC, Crc32(0, sent.data(), length)));
        fake.port().Queue(answer);
      }
    };
    fake.port().Queue(Offer({"f.bin", 300, kDate, 0100644, 1, 300}, c.conversion));
    TransferLine line(fake.id());
    ZmodemLink link(line, std::chrono::seconds(1));
    ZmodemOptions options;
    // The script falls silent after the offer, so a short timeout without retries lets Run return
    // quickly in each case.
    options.timeout = std::chrono::milliseconds(20);
    options.retries = 0;
    ZmodemReceiver receiver(link, *downloads, options, nullptr);
    EXPECT_NE(receiver.Run(), ZmodemOutcome::Success);  // the sender says nothing more
    EXPECT_EQ(askedCrc, c.asksCrc);
    std::optional<Header> answer;
    // The first ZRPOS or ZSKIP is the choice under test; stopping there keeps later headers from
    // replacing it.
    for (const Header& h : HeadersIn(fake.port().Written())) {
      if (h.type == FrameType::ZRPOS || h.type == FrameType::ZSKIP) {
        answer = h;
        break;
      }
    }
    ASSERT_TRUE(answer);
    if (c.rpos) {
      EXPECT_EQ(answer->type, FrameType::ZRPOS);
      EXPECT_EQ(answer->Position(), *c.rpos);
    } else {
      EXPECT_EQ(answer->type, FrameType::ZSKIP);
    }
  }
}

// A receiver that says ZRINIT as it starts and again for the ZRQINIT gets one offer: a
// second would reach it in the middle of the data and make it start again.
TEST(ZmodemSenderStart, TwoInitsBeforeTheOfferGetOneOffer) {
  korvane::testing::TempDirectory folder;
  const std::string file = folder.File("one.bin");
  korvane::testing::WriteWholeFile(file, korvane::testing::SampleBytes(3000, 4));
  AttachedFakePort fake;
  Bytes init;
  AppendHexHeader(init, Header::Flags(FrameType::ZRINIT, CANFDX | CANOVIO | CANFC32));
  fake.port().Queue(init);
  fake.port().Queue(init);
  int offers = 0;
  // Plays the receiver's part: ZFILE is answered with ZRPOS 0, ZEOF with another ZRINIT, and ZFIN
  // with ZFIN, which lets the sender finish with result 0.
  fake.port().onWrite = [&](const Bytes& chunk) {
    for (const Header& h : HeadersIn(chunk)) {
      Bytes answer;
      if (h.type == FrameType::ZFILE) {
        // Every offer is counted and answered, so a second one would also draw a second ZRPOS.
        ++offers;
        AppendHexHeader(answer, Header::Position(FrameType::ZRPOS, 0));
      } else if (h.type == FrameType::ZEOF) {
        AppendHexHeader(answer, Header::Flags(FrameType::ZRINIT, CANFDX | CANOVIO | CANFC32));
      } else if (h.type == FrameType::ZFIN) {
        AppendHexHeader(answer, Header::Position(FrameType::ZFIN, 0));
      }
      fake.port().Queue(answer);
    }
  };
  const char* files[] = {file.c_str()};
  EXPECT_EQ(PAKETO_SEND(PAKETO_ZMODEM, files, 1, fake.id(), nullptr), 0);
  EXPECT_EQ(offers, 1);
  int dataHeaders = 0;
  for (const Header& h : HeadersIn(fake.port().Written()))
    dataHeaders += h.type == FrameType::ZDATA ? 1 : 0;
  // Data restarted from a repeated ZRPOS would need a ZDATA header of its own.
  EXPECT_EQ(dataHeaders, 1);
}

// The session's end: the sender's ZFIN (its header ends in CR, LF) is answered, and the "OO"
// after it is read, so that nothing of the transfer is left for the terminal to show.
TEST(ZmodemReceiverEnd, ReadsTheOverAndOutAfterTheSendersZfin) {
  korvane::testing::TempDirectory folder;
  AttachedFakePort fake;
  Bytes fin;
  AppendHexHeader(fin, Header::Position(FrameType::ZFIN, 0));
  fake.port().onWrite = [&](const Bytes& chunk) {
    for (const Header& h : HeadersIn(chunk)) {
      if (h.type == FrameType::ZRINIT) fake.port().Queue(fin);
      // "OO" is queued only once the receiver has written its own ZFIN, so it must read on after
      // answering to consume it.
      if (h.type == FrameType::ZFIN) fake.port().Queue(Bytes{'O', 'O'});
    }
  };
  EXPECT_EQ(PAKETO_RECEIVE(PAKETO_ZMODEM, folder.Path().c_str(), nullptr, PAKETO_EXISTING_RESUME,
                           fake.id(), nullptr),
            0);
  uint8_t rest[8] = {};
  EXPECT_EQ(fake.port().Read(rest, sizeof rest), 0) << "nothing is left for the terminal";
}

// Looks for kCancelCount CAN bytes in a row in the raw output, since the sequence is not a header
// that HeadersIn could report. Scattered CAN bytes do not count.
bool HasCancelSequence(const Bytes& written) {
  return std::search_n(written.begin(), written.end(), kCancelCount, CAN) != written.end();
}

// Five CAN from the other side end a transfer with PAKETO_REMOTE_CANCELLED; a stop of this
// side sends the cancel sequence and ends with PAKETO_STOPPED.
TEST(ZmodemCancel, BothWays) {
  korvane::testing::TempDirectory folder;
  const std::string file = folder.File("out.bin");
  korvane::testing::WriteWholeFile(file, korvane::testing::SampleBytes(100000, 3));
  const char* files[] = {file.c_str()};
  Bytes init;
  AppendHexHeader(init, Header::Flags(FrameType::ZRINIT, CANFDX | CANOVIO | CANFC32));
  Bytes request;
  AppendHexHeader(request, Header::Position(FrameType::ZRQINIT, 0));
  // Parentheses matter: braces would make two bytes, 5 and CAN.
  const Bytes cancel(5, CAN);
  {
    AttachedFakePort fake;
    fake.port().Queue(request);
    fake.port().Queue(cancel);
    EXPECT_EQ(PAKETO_RECEIVE(PAKETO_ZMODEM, folder.Path().c_str(), nullptr, PAKETO_EXISTING_RESUME,
                             fake.id(), nullptr),
              PAKETO_REMOTE_CANCELLED);
    // A side that was cancelled must not send a cancel sequence back.
    EXPECT_FALSE(HasCancelSequence(fake.port().Written()));
  }
  {
    AttachedFakePort fake;
    fake.port().Queue(init);
    fake.port().Queue(cancel);
    EXPECT_EQ(PAKETO_SEND(PAKETO_ZMODEM, files, 1, fake.id(), nullptr), PAKETO_REMOTE_CANCELLED);
  }
  // Returning false from the progress callback stops the transfer, the reverse of the stop query
  // further down, where true stops it.
  const auto stopAtData = [](void*, const PaketoProgress* p) {
    return p->stage != PAKETO_STAGE_DATA;
  };
  const PaketoCallbacks stopping{sizeof(PaketoCallbacks), stopAtData, nullptr, nullptr};
  {
    // The receiver asks for the file; the sender stops after its first subpacket.
    AttachedFakePort fake;
    fake.port().Queue(init);
    bool answered = false;
    fake.port().onWrite = [&](const Bytes& chunk) {
      for (const Header& h : HeadersIn(chunk)) {
        if (h.type == FrameType::ZFILE && !answered) {
          Bytes rpos;
          AppendHexHeader(rpos, Header::Position(FrameType::ZRPOS, 0));
          fake.port().Queue(rpos);
          answered = true;
        }
      }
    };
    EXPECT_EQ(PAKETO_SEND(PAKETO_ZMODEM, files, 1, fake.id(), &stopping), PAKETO_STOPPED);
    EXPECT_TRUE(HasCancelSequence(fake.port().Written()));
  }
  {
    // The caller's stop query, asked while the data streams, stops the sender the same way.
    AttachedFakePort fake;
    fake.port().Queue(init);
    fake.port().onWrite = [&](const Bytes& chunk) {
      for (const Header& h : HeadersIn(chunk)) {
        if (h.type != FrameType::ZFILE) continue;
        Bytes rpos;
        AppendHexHeader(rpos, Header::Position(FrameType::ZRPOS, 0));
        fake.port().Queue(rpos);
      }
    };
    int asked = 0;
    // The count travels through the context pointer, as a lambda with captures would not convert
    // to a plain function pointer. The first query makes it 1 and lets the transfer go on; the
    // second makes it 2 and stops it.
    const auto stopLater = [](void* context) { return ++*static_cast<int*>(context) > 1; };
    const PaketoCallbacks stopQuery{sizeof(PaketoCallbacks), nullptr, stopLater, &asked};
    EXPECT_EQ(PAKETO_SEND(PAKETO_ZMODEM, files, 1, fake.id(), &stopQuery), PAKETO_STOPPED);
    EXPECT_TRUE(HasCancelSequence(fake.port().Written()));
  }
  {
    AttachedFakePort fake;
    // Offer and data are queued up front, so this case needs no onWrite handler.
    fake.port().Queue(Offer({"in.bin", 2000, kDate, 0100644, 1, 2000}, ZCBIN));
    Escaper escaper;
    Bytes data;
    AppendBinaryHeader(data, Header::Position(FrameType::ZDATA, 0), true, escaper);
    const Bytes chunk(1000, 'd');
    // ZCRCG leaves the frame open for more data, and only 1000 of the offered 2000 bytes are sent,
    // so the stop falls in the middle of the file.
    AppendSubpacket(data, chunk.data(), chunk.size(), SubpacketEnd::ZCRCG, true, escaper);
    fake.port().Queue(data);
    EXPECT_EQ(PAKETO_RECEIVE(PAKETO_ZMODEM, folder.Path().c_str(), nullptr, PAKETO_EXISTING_RESUME,
                             fake.id(), &stopping),
              PAKETO_STOPPED);
    EXPECT_TRUE(HasCancelSequence(fake.port().Written()));
    // What came is kept under the name, ready to be resumed.
    EXPECT_EQ(korvane::testing::ReadWholeFile(folder.File("in.bin")), chunk);
  }
}

}  // namespace
}  // namespace korvane::zmodem
