// The sending engine against a scripted receiver, through the library's entry point.
#include "transfer/send_file.h"

#include <gtest/gtest.h>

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
using testing::ReceiverPeer;

constexpr uint8_t kSoh = 0x01, kEot = 0x04, kAck = 0x06, kNak = 0x15, kCan = 0x18;

class SendFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ProgressLog::Reset(); }
  int16_t Send(const Bytes& content, uint8_t reserved = 0) {
    std::string name = folder.File("out.bin");
    testing::WriteWholeFile(name, content);
    return TRANSFER(name.c_str(), fake.id(), 1, reserved, ProgressLog::Callback);
  }
  // The written bytes after the last body, or all of them when no body went out.
  Bytes Tail() {
    const auto& chunks = fake.port().Chunks();
    Bytes tail;
    for (size_t i = chunks.size(); i > 0 && chunks[i - 1].size() == 1; --i)
      tail.insert(tail.begin(), chunks[i - 1][0]);
    return tail;
  }
  testing::TempDirectory folder;
  AttachedFakePort fake;
};

TEST_F(SendFileTest, BlockLayoutsOnTheWire) {
  struct Case {
    size_t size;
    bool crc;
    size_t blocks;
  };
  for (Case c : {Case{0, true, 0}, Case{1, true, 1}, Case{128, true, 1}, Case{129, true, 2},
                 Case{129, false, 2}, Case{300, false, 3}}) {
    AttachedFakePort port;
    ReceiverPeer peer(port.port(), c.crc);
    peer.Start();
    ProgressLog::Reset();
    Bytes content = testing::SampleBytes(c.size, static_cast<unsigned>(c.size));
    std::string name = folder.File("layout.bin");
    testing::WriteWholeFile(name, content);
    SCOPED_TRACE(::testing::Message() << "size " << c.size << (c.crc ? " crc" : " checksum"));
    ASSERT_EQ(TRANSFER(name.c_str(), port.id(), 1, 0, ProgressLog::Callback), 0);

    // Each block in one write, SOH first: 133 bytes with CRC, 132 without.
    const auto& chunks = port.port().Chunks();
    ASSERT_EQ(chunks.size(), c.blocks + 1);
    for (size_t b = 0; b < c.blocks; ++b) {
      EXPECT_EQ(chunks[b].front(), kSoh);
      EXPECT_EQ(chunks[b].size(), c.crc ? 133u : 132u);
    }
    EXPECT_EQ(chunks.back(), Bytes{kEot});
    Bytes expected = content;
    expected.resize(128 * c.blocks, 0x1A);
    EXPECT_EQ(peer.Data(), expected);

    std::vector<int16_t> progress{static_cast<int16_t>(c.crc ? -2 : -3)};
    for (size_t b = 1; b <= c.blocks; ++b) progress.push_back(static_cast<int16_t>(b));
    EXPECT_EQ(ProgressLog::values(), progress);
  }
}

TEST_F(SendFileTest, BlockNumbersWrapAfter255) {
  ReceiverPeer peer(fake.port(), true);
  peer.Start();
  ASSERT_EQ(Send(testing::SampleBytes(size_t{257} * 128)), 0);
  ASSERT_EQ(peer.Bodies().size(), 257u);
  EXPECT_EQ(peer.Bodies()[254][0], 0xFF);  // block 255
  EXPECT_EQ(peer.Bodies()[255][0], 0x00);  // block 256
  EXPECT_EQ(peer.Bodies()[255][1], 0xFF);
  EXPECT_EQ(peer.Bodies()[256][0], 0x01);  // block 257
  EXPECT_EQ(peer.Bodies()[256][1], 0xFE);
}

TEST_F(SendFileTest, StrayBytesInAnyWaitGetNoAnswerAndEndNothing) {
  // A shell's echo and rx's greeting before the start request, noise and CAN before an ACK,
  // a stray byte (telnet's Synch leaves one) and a prompt before the answer to EOT.
  const Bytes greeting = {'r', 'x', ' ', '-', 'c', '\r', '\n', 'r', 'x', ':', ' ', 0xF2};
  const Bytes noise = {0x55, kCan, kCan};
  const Bytes prompt = {0xF2, '\r', '\n', '$', ' '};
  enum class Where { BeforeStart, BeforeAck, BeforeEotAnswer };
  for (Where where : {Where::BeforeStart, Where::BeforeAck, Where::BeforeEotAnswer}) {
    SCOPED_TRACE(static_cast<int>(where));
    AttachedFakePort port;
    if (where == Where::BeforeStart) port.port().Queue(greeting);
    ReceiverPeer peer(port.port(), true);
    if (where == Where::BeforeAck) {
      peer.answerBody = [&](int, int) {
        Bytes answer = noise;
        answer.push_back(kAck);
        return answer;
      };
    }
    if (where == Where::BeforeEotAnswer) {
      Bytes answer = prompt;
      answer.push_back(kAck);
      peer.eotAnswers = {answer};
    }
    peer.Start();
    std::string name = folder.File("stray.bin");
    testing::WriteWholeFile(name, testing::SampleBytes(200));
    ASSERT_EQ(TRANSFER(name.c_str(), port.id(), 1, 0, nullptr), 0);
    // Two blocks, each once, one EOT, and not a byte besides.
    EXPECT_EQ(peer.Bodies().size(), 2u);
    EXPECT_EQ(peer.Eots(), 1);
    EXPECT_EQ(port.port().Chunks().size(), 3u);
  }
}

// The receiver's side of the line after its answer to the first EOT: rx has left and a shell
// is there, which echoes whatever it gets after its prompt. The shell counts what it got.
class ShellAfterReceiver {
 public:
  ShellAfterReceiver(testing::FakePort& port, Bytes lastAnswer) : port_(port), rx_(port, true) {
    rx_.eotAnswers = {std::move(lastAnswer)};
    auto receiver = port.onWrite;
    port.onWrite = [this, receiver](const Bytes& chunk) {
      if (shell_) {
        got_.insert(got_.end(), chunk.begin(), chunk.end());
        port_.Queue(chunk);  // the echo
        return;
      }
      receiver(chunk);
      if (chunk == Bytes{kEot}) {
        shell_ = true;
        port_.Queue({'\r', '\n', '$', ' '});
      }
    };
    rx_.Start();
  }
  const Bytes& ShellGot() const { return got_; }

 private:
  testing::FakePort& port_;
  ReceiverPeer rx_;
  bool shell_ = false;
  Bytes got_;
};

TEST_F(SendFileTest, TheShellAfterTheReceiverGetsNothing) {
  struct Case {
    Bytes lastAnswer;  // rx's answer to EOT as it comes on the line
    int16_t result;
    Bytes shellGets;
  };
  const Case cases[] = {
      {{kAck}, 0, {}},
      // The Synch of the remote tty's flush and the prompt overtake the ACK.
      {{0xF2, '\r', '\n', '$', ' ', kAck}, 0, {}},
      // rx's ACK was lost as it left: the prompt tells that the receiver is gone.
      {{0xF2}, 258, {}},
  };
  for (const Case& c : cases) {
    AttachedFakePort port;
    ShellAfterReceiver line(port.port(), c.lastAnswer);
    std::string name = folder.File("shell.bin");
    testing::WriteWholeFile(name, testing::SampleBytes(300));
    EXPECT_EQ(TRANSFER(name.c_str(), port.id(), 1, 0, nullptr), c.result);
    EXPECT_EQ(line.ShellGot(), c.shellGets);
    EXPECT_EQ(port.port().CountWritten(kNak), 0);
  }
}

TEST_F(SendFileTest, NakAndNoAnswerUseUpTheFiveAttempts) {
  ReceiverPeer peer(fake.port(), true);
  // Block 1: refused twice, then accepted. Block 2: never accepted.
  peer.answerBody = [](int index, int attempt) {
    if (index == 0) return attempt < 2 ? Bytes{kNak} : Bytes{kAck};
    return attempt % 2 ? Bytes{kNak} : Bytes{};
  };
  peer.Start();
  EXPECT_EQ(Send(testing::SampleBytes(200)), 260);
  EXPECT_EQ(peer.Bodies().size(), 3u + 5u);
  EXPECT_EQ(peer.Eots(), 0);
}

TEST_F(SendFileTest, EotAnswers) {
  struct Case {
    std::deque<Bytes> answers;
    int16_t result;
    int eots;
  };
  // No answer in time, and a NAK, cost an attempt each; five failures are a time-out. Other
  // bytes cost nothing, but when no answer follows them the receiver has left: no more EOT.
  for (const Case& c :
       {Case{{{}, {}}, 0, 3}, Case{{{kNak}, {kNak}, {kNak}, {kNak}, {kNak}}, 258, 5},
        Case{{{kCan, 0x55, kAck}}, 0, 1}, Case{{{kCan}}, 258, 1},
        Case{{{}, {kNak}, {0x55}}, 258, 3}}) {
    AttachedFakePort port;
    ReceiverPeer peer(port.port(), true);
    peer.eotAnswers = c.answers;
    peer.Start();
    std::string name = folder.File("eot.bin");
    testing::WriteWholeFile(name, testing::SampleBytes(10));
    EXPECT_EQ(TRANSFER(name.c_str(), port.id(), 1, 0, nullptr), c.result);
    EXPECT_EQ(peer.Eots(), c.eots);
  }
}

TEST_F(SendFileTest, StartRequestDecidesTheModeAfterNoise) {
  // Bytes before the start request do not end the handshake.
  fake.port().Queue({0x7F, kCan});
  ReceiverPeer peer(fake.port(), false);
  peer.Start();
  ASSERT_EQ(Send(testing::SampleBytes(5)), 0);
  EXPECT_EQ(fake.port().Chunks()[0].front(), kSoh);  // the first block at once
  EXPECT_EQ(peer.Bodies().at(0).size(), 131u);
  EXPECT_EQ(ProgressLog::values().front(), -3);
}

TEST_F(SendFileTest, CallbackFalseSendsFourNakAnd261) {
  struct Case {
    int16_t stopAt;
    bool startRequest;
    bool crc;
  };
  for (Case c :
       {Case{-1, false, true}, Case{-2, true, true}, Case{-3, true, false}, Case{1, true, true}}) {
    AttachedFakePort port;
    ReceiverPeer peer(port.port(), c.crc);
    if (c.startRequest) peer.Start();
    ProgressLog::Reset(c.stopAt);
    std::string name = folder.File("stop.bin");
    testing::WriteWholeFile(name, testing::SampleBytes(300));
    EXPECT_EQ(TRANSFER(name.c_str(), port.id(), 1, 0, ProgressLog::Callback), 261) << c.stopAt;
    EXPECT_EQ(ProgressLog::values().back(), c.stopAt);
    // Nothing but the four NAK after the last block (or at all).
    const auto& chunks = port.port().Chunks();
    ASSERT_GE(chunks.size(), 4u);
    for (size_t i = chunks.size() - 4; i < chunks.size(); ++i) EXPECT_EQ(chunks[i], Bytes{kNak});
    size_t blocks = c.stopAt == 1 ? 1 : 0;
    EXPECT_EQ(chunks.size(), 4 + blocks) << c.stopAt;
  }
}

TEST_F(SendFileTest, UnusablePortTimesOutAfterTenHandshakeWaits) {
  fake.port().failReads = true;
  fake.port().failWrites = true;
  EXPECT_EQ(Send(testing::SampleBytes(10)), 258);
  EXPECT_EQ(ProgressLog::values(), std::vector<int16_t>(9, -1));
}

TEST_F(SendFileTest, ReadErrorOfTheFileEndsWithoutEot) {
  // Reading this process's memory at offset 0 fails with an I/O error.
  ReceiverPeer peer(fake.port(), true);
  peer.Start();
  EXPECT_EQ(TRANSFER("/proc/self/mem", fake.id(), 1, 0, ProgressLog::Callback), 100);
  EXPECT_EQ(peer.Eots(), 0);
  EXPECT_EQ(fake.port().Written(), Bytes(4, kNak));
}

TEST(BlockProgress, StaysPositiveForLongFiles) {
  struct Case {
    uint32_t blocks;
    int16_t value;
  };
  for (Case c : {Case{1, 1}, Case{32767, 32767}, Case{32768, 32767}, Case{65535, 32767},
                 Case{65536, 32767}, Case{65537, 32767}})
    EXPECT_EQ(BlockProgress(c.blocks), c.value) << c.blocks;
}

}  // namespace
}  // namespace korvane
