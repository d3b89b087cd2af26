// A stop asked for while the engine waits for the other side (TRANSFER_WITH_STOP): the wait
// ends at the first turn of the window system's events after the stop, not at its time-out,
// and the transfer ends with the abort sequence and 261.
#include <gtest/gtest.h>

#include <string>

#include "platform/message_pump.h"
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

constexpr uint8_t kNak = 0x15;

// The user presses Escape during the `stopAtPump`th turn of the events: from then on the stop
// query says stop. The port's count of empty reads at that moment is kept.
struct Escape {
  static inline int pumps = 0;
  static inline int stopAtPump = 0;
  static inline bool pressed = false;
  static inline testing::FakePort* port = nullptr;
  static inline int emptyReadsAtPress = -1;

  static void Pump() {
    if (++pumps == stopAtPump && !pressed) {
      pressed = true;
      emptyReadsAtPress = port->emptyReads;
    }
  }
  static bool StopQuery() { return pressed; }
  static void Reset(testing::FakePort& p, int atPump) {
    pumps = 0;
    stopAtPump = atPump;
    pressed = false;
    port = &p;
    emptyReadsAtPress = -1;
  }
};

TEST(TransferWithStop, AStopEndsTheWaitInProgressAtOnce) {
  enum class Wait { SendHandshake, SendBlockAnswer, SendEotAnswer, ReceiveHandshake, ReceiveBlock };
  struct Case {
    Wait wait;
    bool send;
    size_t blocksBefore;  // blocks written (sent or received) before the silence
  };
  const Case cases[] = {
      {Wait::SendHandshake, true, 0}, {Wait::SendBlockAnswer, true, 1},
      {Wait::SendEotAnswer, true, 3}, {Wait::ReceiveHandshake, false, 0},
      {Wait::ReceiveBlock, false, 1},
  };
  testing::TempDirectory folder;
  const MessagePumpHook old = SetMessagePumpHook(Escape::Pump);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.wait));
    AttachedFakePort port;
    const Bytes content = testing::SampleBytes(300);
    std::unique_ptr<testing::ReceiverPeer> receiver;
    std::unique_ptr<testing::SenderPeer> sender;
    if (c.send) {
      receiver = std::make_unique<testing::ReceiverPeer>(port.port(), true);
      // The receiver falls silent after the first block, or after the file, or never starts.
      if (c.wait == Wait::SendBlockAnswer) {
        receiver->answerBody = [](int index, int) { return index == 0 ? Bytes{0x06} : Bytes{}; };
      }
      if (c.wait == Wait::SendEotAnswer) receiver->eotAnswers = {Bytes{}};
      if (c.wait != Wait::SendHandshake) receiver->Start();
    } else if (c.wait == Wait::ReceiveBlock) {
      sender = std::make_unique<testing::SenderPeer>(port.port(), content);
      sender->changeFrame = [](int index, int, const Bytes& frame) {
        return index == 0 ? frame : Bytes{};
      };
    }
    // A silent wait turns the events every few polls; the press comes during the third turn
    // of them, long before any wait's time-out (hundreds of turns).
    Escape::Reset(port.port(), 3);
    ProgressLog::Reset();
    const std::string name = folder.File("stop.bin");
    if (c.send) testing::WriteWholeFile(name, content);
    EXPECT_EQ(TRANSFER_WITH_STOP(name.c_str(), port.id(), c.send ? 1 : 0, 0, ProgressLog::Callback,
                                 Escape::StopQuery),
              PAKETO_STOPPED);
    ASSERT_TRUE(Escape::pressed);
    // No poll after the press: the wait ended at once, and no wait timed out before it.
    EXPECT_EQ(port.port().emptyReads, Escape::emptyReadsAtPress);
    for (int16_t value : ProgressLog::values()) EXPECT_NE(value, PAKETO_PROGRESS_SYNCHRONISING);
    std::vector<int16_t> blocks;
    for (int16_t value : ProgressLog::values()) {
      if (value > 0) blocks.push_back(value);
    }
    EXPECT_EQ(blocks.size(), c.blocksBefore);
    // The abort sequence closes what went out.
    const Bytes written = port.port().Written();
    ASSERT_GE(written.size(), 4u);
    EXPECT_EQ(Bytes(written.end() - 4, written.end()), Bytes(4, kNak));
  }
  SetMessagePumpHook(old);
}

TEST(TransferWithStop, WithoutAStopItIsTransfer) {
  // A stop query that never says stop, and none at all, leave the transfer as it is.
  for (TransferStopQuery query : {+[] { return false; }, TransferStopQuery{nullptr}}) {
    testing::TempDirectory folder;
    AttachedFakePort port;
    const Bytes content = testing::SampleBytes(1000);
    testing::SenderPeer sender(port.port(), content);
    const std::string name = folder.File("in.bin");
    EXPECT_EQ(TRANSFER_WITH_STOP(name.c_str(), port.id(), 0, 0, nullptr, query), PAKETO_SUCCESS);
    EXPECT_EQ(testing::ReadWholeFile(name), content);
  }
}

}  // namespace
}  // namespace korvane
