// The receiving engine against a scripted sender, through the library's entry point.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>

#include "support/temp_directory.h"
#include "transfer/fake_port.h"
#include "transfer/paketo.h"
#include "transfer/progress_log.h"
#include "transfer/sample_files.h"
#include "transfer/xmodem_peers.h"

namespace korvane {
namespace {

using testing::AttachedFakePort;
using testing::Bytes;
using testing::ProgressLog;
using testing::SenderPeer;

constexpr uint8_t kEot = 0x04, kAck = 0x06, kNak = 0x15, kC = 0x43;

class ReceiveFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ProgressLog::Reset(); }
  int16_t Receive() { return TRANSFER(target.c_str(), fake.id(), 0, 0, ProgressLog::Callback); }
  Bytes Received() { return testing::ReadWholeFile(target); }
  testing::TempDirectory folder;
  std::string target = folder.File("in.bin");
  AttachedFakePort fake;
};

TEST_F(ReceiveFileTest, ReceivesInBothModes) {
  struct Case {
    size_t size;
    int ignoredStarts;  // 4: the engine falls back to the checksum
  };
  for (Case c :
       {Case{1, 0}, Case{128, 0}, Case{129, 0}, Case{300, 0}, Case{129, 4}, Case{300, 2}}) {
    AttachedFakePort port;
    Bytes content = testing::SampleBytes(c.size, static_cast<unsigned>(c.size) + 7);
    SenderPeer peer(port.port(), content);
    peer.ignoreStarts = c.ignoredStarts;
    ProgressLog::Reset();
    SCOPED_TRACE(::testing::Message() << "size " << c.size << " ignored " << c.ignoredStarts);
    ASSERT_EQ(TRANSFER(target.c_str(), port.id(), 0, 0, ProgressLog::Callback), 0);
    EXPECT_TRUE(peer.Finished());
    EXPECT_EQ(Received(), content);

    bool crc = c.ignoredStarts < 4;
    EXPECT_EQ(peer.Crc(), crc);
    // "C" once per start attempt (at most four), then one NAK for the checksum mode.
    Bytes expectedStart(static_cast<size_t>(std::min(c.ignoredStarts + 1, 4)), kC);
    if (!crc) expectedStart.push_back(kNak);
    Bytes written = port.port().Written();
    EXPECT_EQ(Bytes(written.begin(), written.begin() + static_cast<long>(expectedStart.size())),
              expectedStart);
    std::vector<int16_t> progress(static_cast<size_t>(std::min(c.ignoredStarts, 3)), -1);
    progress.push_back(crc ? -2 : -3);
    for (size_t b = 1; b <= (c.size + 127) / 128; ++b) progress.push_back(static_cast<int16_t>(b));
    EXPECT_EQ(ProgressLog::values(), progress);
  }
}

TEST_F(ReceiveFileTest, PaddingCutButAnAllPadLastBlockKept) {
  struct Case {
    Bytes content;
    size_t kept;
  };
  Bytes tailPad = testing::SampleBytes(130);
  tailPad.insert(tailPad.end(), {0x1A, 0x1A});  // the file's own 0x1A go with the padding
  Bytes wholePadBlock = testing::SampleBytes(128);
  wholePadBlock.resize(256, 0x1A);
  Bytes onlyPad(50, 0x1A);
  for (const Case& c : {Case{tailPad, 130}, Case{wholePadBlock, 256}, Case{onlyPad, 128}}) {
    AttachedFakePort port;
    SenderPeer peer(port.port(), c.content);
    ASSERT_EQ(TRANSFER(target.c_str(), port.id(), 0, 0, nullptr), 0);
    Bytes expected = c.content;
    expected.resize(c.kept, 0x1A);
    EXPECT_EQ(Received(), expected) << "kept " << c.kept;
  }
}

TEST_F(ReceiveFileTest, RepeatedBlockIsRefusedWithNak) {
  Bytes content = testing::SampleBytes(300);
  SenderPeer peer(fake.port(), content);
  // The first send of block 2 is a copy of block 1, as after a lost ACK.
  Bytes first;
  peer.changeFrame = [&first](int index, int attempt, const Bytes& frame) {
    if (index == 0) first = frame;
    return index == 1 && attempt == 0 ? first : frame;
  };
  ASSERT_EQ(Receive(), 0);
  EXPECT_EQ(peer.Naks(), 1 + 1);  // the copy, and the first EOT
  EXPECT_EQ(Received(), content);
}

TEST_F(ReceiveFileTest, DamagedBlockIsReadAgainUpToFourTimes) {
  // The repeat after each NAK starts with SOH; the engine takes it before the body.
  struct Case {
    int damaged;
    int16_t result;
  };
  for (Case c : {Case{1, 0}, Case{3, 0}, Case{4, 258}}) {
    std::filesystem::remove(target);  // no earlier file: a failed receive keeps what it got
    AttachedFakePort port;
    Bytes content = testing::SampleBytes(200);
    SenderPeer peer(port.port(), content);
    peer.changeFrame = [&c](int index, int attempt, const Bytes& frame) {
      Bytes f = frame;
      if (index == 1 && attempt < c.damaged) f[40] ^= 0x10;
      return f;
    };
    EXPECT_EQ(TRANSFER(target.c_str(), port.id(), 0, 0, nullptr), c.result) << c.damaged;
    // The NAKs for the damaged copies, and the one for the first EOT of a finished transfer.
    EXPECT_EQ(peer.Naks(), std::min(c.damaged, 3) + (c.result == 0 ? 1 : 0)) << c.damaged;
    if (c.result == 0) {
      EXPECT_EQ(Received(), content);
    } else {
      // The block received before the failure stays on disk.
      EXPECT_EQ(Received(), Bytes(content.begin(), content.begin() + 128));
    }
  }
}

TEST_F(ReceiveFileTest, ShortBlockIsReadAgain) {
  Bytes content = testing::SampleBytes(100);
  SenderPeer peer(fake.port(), content);
  // A body cut short ends its read with a time-out; the NAK brings a whole copy.
  peer.changeFrame = [](int, int attempt, const Bytes& frame) {
    return attempt == 0 ? Bytes(frame.begin(), frame.begin() + 60) : frame;
  };
  ASSERT_EQ(Receive(), 0);
  EXPECT_EQ(Received(), content);
}

TEST_F(ReceiveFileTest, OnlyABlockWhoseStartWasDamagedGetsANakForStrayBytes) {
  enum class Stray { ShellBeforeStart, DamagedSoh, ByteAfterADamagedBody };
  struct Case {
    Stray stray;
    int naks;  // besides the one for the first EOT
  };
  for (Case c : {Case{Stray::ShellBeforeStart, 0}, Case{Stray::DamagedSoh, 1},
                 Case{Stray::ByteAfterADamagedBody, 1}}) {
    SCOPED_TRACE(static_cast<int>(c.stray));
    AttachedFakePort port;
    // A start byte (SOH, STX, EOT) among the stray bytes of the damaged block would start a
    // block of its own, which costs one more NAK: the third block of these bytes, whose
    // number (3) is none either, has none.
    Bytes content = testing::SampleBytes(300, 3);
    SenderPeer peer(port.port(), content);
    // A shell's prompt and its echo of the first "C", before sx has started.
    if (c.stray == Stray::ShellBeforeStart) port.port().Queue({'$', ' ', 'C', 0xF2});
    peer.changeFrame = [&c](int index, int attempt, const Bytes& frame) {
      Bytes f = frame;
      if (index != 2 || attempt != 0) return f;
      if (c.stray == Stray::DamagedSoh) f[0] ^= 0x80;  // 133 stray bytes
      if (c.stray == Stray::ByteAfterADamagedBody) f.insert(f.begin() + 40, f[40]);
      return f;
    };
    ASSERT_EQ(TRANSFER(target.c_str(), port.id(), 0, 0, nullptr), 0);
    EXPECT_EQ(peer.Naks(), c.naks + 1);
    EXPECT_EQ(port.port().CountWritten(kC), 1);
    EXPECT_EQ(Received(), content);
  }
}

TEST_F(ReceiveFileTest, EarlyEotIsAnsweredWithNak) {
  Bytes content = testing::SampleBytes(10);
  SenderPeer peer(fake.port(), content);
  // The first answer to "C" is an EOT; the NAK for it brings the first block.
  peer.changeFrame = [](int index, int attempt, const Bytes& frame) {
    return index == 0 && attempt == 0 ? Bytes{kEot} : frame;
  };
  ASSERT_EQ(Receive(), 0);
  Bytes written = fake.port().Written();
  ASSERT_GE(written.size(), 3u);
  EXPECT_EQ(Bytes(written.begin(), written.begin() + 3), (Bytes{kC, kNak, kAck}));
  EXPECT_EQ(Received(), content);
}

TEST_F(ReceiveFileTest, CallbackFalseSendsFourNakAnd261) {
  struct Case {
    int16_t stopAt;
    int ignoredStarts;
  };
  for (Case c : {Case{-1, 1}, Case{-2, 0}, Case{-3, 4}, Case{1, 0}}) {
    std::filesystem::remove(target);
    AttachedFakePort port;
    SenderPeer peer(port.port(), testing::SampleBytes(300));
    peer.ignoreStarts = c.ignoredStarts;
    ProgressLog::Reset(c.stopAt);
    EXPECT_EQ(TRANSFER(target.c_str(), port.id(), 0, 0, ProgressLog::Callback), 261) << c.stopAt;
    Bytes written = port.port().Written();
    ASSERT_GE(written.size(), 4u);
    EXPECT_EQ(Bytes(written.end() - 4, written.end()), Bytes(4, kNak)) << c.stopAt;
    // No ACK for the block at which the transfer stopped.
    EXPECT_EQ(port.port().CountWritten(kAck), 0) << c.stopAt;
    EXPECT_EQ(Received().size(), c.stopAt == 1 ? 128u : 0u);
  }
}

TEST_F(ReceiveFileTest, UnusablePortEndsAtOnce) {
  fake.port().failReads = true;
  fake.port().failWrites = true;
  EXPECT_EQ(Receive(), 258);
  EXPECT_TRUE(ProgressLog::values().empty());
}

TEST_F(ReceiveFileTest, NoStartAfterTheChecksumRequestTimesOut) {
  EXPECT_EQ(Receive(), 258);
  EXPECT_EQ(fake.port().Written(), (Bytes{kC, kC, kC, kC, kNak}));
  EXPECT_EQ(ProgressLog::values(), std::vector<int16_t>(3, -1));
}

TEST_F(ReceiveFileTest, EotInPlaceOfTheFirstBlockIsRefused) {
  // An empty file cannot be received: EOT before the first block always gets NAK.
  SenderPeer peer(fake.port(), {});
  EXPECT_EQ(Receive(), 258);
  EXPECT_FALSE(peer.Finished());
  EXPECT_EQ(fake.port().CountWritten(kAck), 0);
  EXPECT_TRUE(std::filesystem::exists(target));
  EXPECT_EQ(Received().size(), 0u);
}

TEST_F(ReceiveFileTest, ExistingFileIsReplaced) {
  testing::WriteWholeFile(target, testing::SampleBytes(5000, 3));
  Bytes content = testing::SampleBytes(10, 4);
  SenderPeer peer(fake.port(), content);
  ASSERT_EQ(Receive(), 0);
  EXPECT_EQ(Received(), content);
}

TEST_F(ReceiveFileTest, FullDiskGives259) {
  // A file size limit stands in for a full disk: writes beyond it fail.
  SenderPeer peer(fake.port(), testing::SampleBytes(300));
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 200;
  setrlimit(RLIMIT_FSIZE, &small);
  const int16_t result = Receive();
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(result, 259);
}

TEST_F(ReceiveFileTest, ALoneEotDoesNotEndTheTransfer) {
  Bytes content = testing::SampleBytes(300);
  SenderPeer peer(fake.port(), content);
  // After two good blocks the third one's SOH is damaged into an EOT, and nothing follows it.
  peer.changeFrame = [](int index, int attempt, const Bytes& frame) {
    return index == 2 && attempt == 0 ? Bytes{kEot} : frame;
  };
  ASSERT_EQ(Receive(), 0);
  EXPECT_TRUE(peer.Finished());
  EXPECT_EQ(Received(), content);
}

TEST_F(ReceiveFileTest, AFailedReceiveLeavesAnExistingFileAsItWas) {
  const Bytes old = testing::SampleBytes(5000, 3);
  testing::WriteWholeFile(target, old);
  // Nobody sends: the transfer times out.
  EXPECT_EQ(Receive(), 258);
  EXPECT_EQ(Received(), old);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"in.bin"});  // no temporary file left
}

TEST_F(ReceiveFileTest, OnlyRegularFilesAreReceivedInto) {
  ASSERT_EQ(mkfifo(folder.File("fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(folder.File("folder"));
  for (const std::string& name :
       {folder.File("fifo"), folder.File("folder"), std::string("/dev/null")}) {
    EXPECT_EQ(TRANSFER(name.c_str(), fake.id(), 0, 0, nullptr), 5) << name;
  }
  EXPECT_TRUE(fake.port().Written().empty()) << "nothing went out";
}

}  // namespace
}  // namespace korvane
