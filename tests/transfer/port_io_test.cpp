#include "transfer/port_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/message_pump.h"
#include "support/idle_comm_device.h"
#include "transfer/fake_port.h"

namespace korvane {
namespace {

using testing::AttachedFakePort;
using testing::Bytes;

int pumped = 0;
void CountPump() {
  ++pumped;
}

// A port that records how long each empty poll asked to wait.
class PacedPort final : public testing::IdleCommDevice {
 public:
  std::vector<int32_t> waits;
  Bytes incoming;
  int16_t Read(uint8_t* buf, int16_t n) override {
    int16_t k = 0;
    while (k < n && !incoming.empty()) {
      buf[k++] = incoming.front();
      incoming.erase(incoming.begin());
    }
    return k;
  }
  bool WaitForInput(int32_t us) override {
    waits.push_back(us);
    return false;
  }
};

TEST(ReadBytes, TimesOutAfter20000PollsOfWaitingPumpingAtEachWait) {
  AttachedFakePort fake;
  pumped = 0;
  MessagePumpHook old = SetMessagePumpHook(CountPump);
  uint8_t buf[4];
  fake.port().Queue({1, 2});
  TransferLine line(fake.id());
  EXPECT_EQ(ReadBytes(line, buf, 4), 2);
  SetMessagePumpHook(old);
  // One poll brought the two bytes and reset the patience; the 19999 polls left went in empty
  // reads each followed by a whole wait that brought nothing, the last one shorter. Each wait
  // after the first pumps.
  const int waits = (19999 + kPollsPerWait - 1) / kPollsPerWait;
  EXPECT_EQ(fake.port().emptyReads, waits);
  EXPECT_EQ(pumped, waits - 1);
  EXPECT_EQ(buf[0], 1);
  EXPECT_EQ(buf[1], 2);
}

// A line on which the bytes are there already, a few per poll.
class BusyPort final : public testing::IdleCommDevice {
 public:
  explicit BusyPort(size_t bytes) : left_(bytes) {}
  int16_t Read(uint8_t* buf, int16_t n) override {
    const auto k = static_cast<int16_t>(std::min<size_t>({left_, static_cast<size_t>(n), 10}));
    std::fill_n(buf, k, uint8_t{0x06});
    left_ -= static_cast<size_t>(k);
    return k;
  }
  bool WaitForInput(int32_t) override { return left_ > 0; }

 private:
  size_t left_;
};

TEST(ReadBytes, BytesThatHaveArrivedAreTakenWithoutPumping) {
  // A block's body and an answer that are there already are taken with no pump in between.
  auto body = std::make_unique<BusyPort>(132);
  auto answer = std::make_unique<BusyPort>(1);
  const int16_t bodyId = AttachCommDevice(std::move(body));
  const int16_t answerId = AttachCommDevice(std::move(answer));
  ASSERT_GE(bodyId, 0);
  ASSERT_GE(answerId, 0);
  pumped = 0;
  MessagePumpHook old = SetMessagePumpHook(CountPump);
  uint8_t buf[132];
  TransferLine bodyLine(static_cast<uint8_t>(bodyId));
  EXPECT_EQ(ReadBytes(bodyLine, buf, 132), 132);
  uint8_t got = 0;
  TransferLine answerLine(static_cast<uint8_t>(answerId));
  EXPECT_TRUE(WaitForByte(5, {0x06}, answerLine, got, StrayAnswer::Ignore));
  SetMessagePumpHook(old);
  EXPECT_EQ(pumped, 0);
  CloseComm(bodyId);
  CloseComm(answerId);
}

TEST(ReadBytes, PortErrorEndsAtOnce) {
  AttachedFakePort fake;
  fake.port().failReads = true;
  uint8_t buf[1];
  TransferLine line(fake.id());
  EXPECT_LT(ReadBytes(line, buf, 1), 0);
  TransferLine nowhere(250);  // no such port
  EXPECT_EQ(ReadBytes(nowhere, buf, 1), IE_BADID);
}

TEST(ReadBytes, OnlyEmptyPollsWaitAndAReadGivesUpAfterTenSecondsInFiveMillisecondSteps) {
  auto device = std::make_unique<PacedPort>();
  PacedPort* port = device.get();
  int16_t id = AttachCommDevice(std::move(device));
  ASSERT_GE(id, 0);
  port->incoming = {7, 8, 9};
  uint8_t buf[3];
  TransferLine line(static_cast<uint8_t>(id));
  EXPECT_EQ(ReadBytes(line, buf, 3), 3);
  EXPECT_TRUE(port->waits.empty()) << "data present: no pacing";
  EXPECT_EQ(ReadBytes(line, buf, 1), 0);
  int64_t waited = 0;
  for (int32_t w : port->waits) waited += w;
  EXPECT_EQ(waited, 10'000'000);
  EXPECT_EQ(port->waits.front(), 5'000);
  EXPECT_EQ(port->waits.size(), 2000u);
  CloseComm(id);
}

// A port that wakes its reader after `wakeMicroseconds` as though a byte had come, but has
// nothing to read: the waits end early, and must still count for the time they took.
class WakingPort final : public testing::IdleCommDevice {
 public:
  explicit WakingPort(int32_t wakeMicroseconds) : wake_(wakeMicroseconds) {}
  int waits = 0;
  bool WaitForInput(int32_t) override {
    ++waits;
    std::this_thread::sleep_for(std::chrono::microseconds(wake_));
    return true;
  }

 private:
  int32_t wake_;
};

TEST(ReadBytes, AWaitThatEndsEarlyUsesThePollsOfItsTime) {
  // Each wait lasts at least four polls' time, so a budget of 100 polls holds at most 20 of
  // them (not 100, as it would if an early end counted as one poll).
  auto device = std::make_unique<WakingPort>(4 * kIdlePollMicroseconds);
  WakingPort* port = device.get();
  const int16_t id = AttachCommDevice(std::move(device));
  ASSERT_GE(id, 0);
  PollBudget budget(100);
  uint8_t buf[1];
  TransferLine line(static_cast<uint8_t>(id));
  EXPECT_EQ(ReadBytes(line, buf, 1, budget), 0);
  EXPECT_GE(port->waits, 1);
  EXPECT_LE(port->waits, 20);
  CloseComm(id);
}

TEST(WaitForByte, StrayBytesGetOneNakOrNoneAndOnlyAnAnsweredOneEndsAPatienceOfOne) {
  struct Case {
    int32_t patience;
    StrayAnswer answer;
    Bytes line;
    bool found;
    int naks;
  };
  for (const Case& c : {Case{1, StrayAnswer::OneNak, {0x18, 0x06}, false, 1},
                        Case{2, StrayAnswer::OneNak, {0x18, 0x55, 0x18, 0x06}, true, 1},
                        Case{1, StrayAnswer::Ignore, {0x18, 0x55, 0x18, 0x06}, true, 0},
                        Case{5, StrayAnswer::Ignore, {0x06}, true, 0},
                        Case{5, StrayAnswer::OneNak, {}, false, 0}}) {
    SCOPED_TRACE(::testing::Message() << "patience " << c.patience << ", "
                                      << (c.answer == StrayAnswer::OneNak ? "one NAK" : "ignore"));
    AttachedFakePort fake;
    fake.port().Queue(c.line);
    TransferLine line(fake.id());
    uint8_t got = 0;
    EXPECT_EQ(WaitForByte(c.patience, {0x06, 0x15}, line, got, c.answer), c.found);
    EXPECT_EQ(fake.port().CountWritten(0x15), c.naks);
    if (c.found) {
      EXPECT_EQ(got, 0x06);
    }
  }
}

TEST(WaitForByte, FailsWhenTheNakIsNotAccepted) {
  AttachedFakePort fake;
  fake.port().Queue({0x18, 0x06});
  fake.port().failWrites = true;
  TransferLine line(fake.id());
  uint8_t got = 0;
  EXPECT_FALSE(WaitForByte(10, {0x06}, line, got, StrayAnswer::OneNak));
}

// A line that brings one stray byte every `every` reads, for as long as the test runs; its
// waits bring nothing and end at once, as though their time had passed.
class TricklingPort final : public testing::IdleCommDevice {
 public:
  explicit TricklingPort(int every) : every_(every) {}
  int reads = 0;
  int64_t waited = 0;  // microseconds asked for by the waits
  int16_t Read(uint8_t* buf, int16_t n) override {
    if (n <= 0 || ++reads % every_ != 0) return 0;
    buf[0] = 0x7E;
    return 1;
  }
  bool WaitForInput(int32_t us) override {
    waited += us;
    return false;
  }

 private:
  int every_;
};

// The reads a read's patience allows when each of them is followed by a whole wait.
constexpr int kReadsPerPatience = kReadPatience / kPollsPerWait;

TEST(WaitForByte, StrayBytesDoNotKeepAWaitAliveBeyondItsPolls) {
  // A trickle just within a read's patience, and a storm of one stray byte per poll, whether
  // the wait answers them or not.
  for (StrayAnswer answer : {StrayAnswer::OneNak, StrayAnswer::Ignore}) {
    for (int every : {kReadsPerPatience - 1, 1}) {
      auto device = std::make_unique<TricklingPort>(every);
      TricklingPort* port = device.get();
      const int16_t id = AttachCommDevice(std::move(device));
      ASSERT_GE(id, 0);
      TransferLine line(static_cast<uint8_t>(id));
      uint8_t got = 0;
      EXPECT_FALSE(WaitForByte(4, {0x06}, line, got, answer)) << every;
      EXPECT_LE(port->reads, 4 * kReadPatience) << every;
      EXPECT_LE(port->waited, int64_t{4} * kReadPatience * kIdlePollMicroseconds) << every;
      CloseComm(id);
    }
  }
}

TEST(ReadBytes, ATrickleOfBytesEndsTheReadOfABlockInTime) {
  auto device = std::make_unique<TricklingPort>(kReadsPerPatience - 1);
  TricklingPort* port = device.get();
  const int16_t id = AttachCommDevice(std::move(device));
  ASSERT_GE(id, 0);
  uint8_t body[132];
  TransferLine line(static_cast<uint8_t>(id));
  EXPECT_LT(ReadBytes(line, body, 132), 132);
  EXPECT_LE(port->waited, int64_t{kBlockReadAllowance} * kReadPatience * kIdlePollMicroseconds);
  CloseComm(id);
}

TEST(SendAbort, FourNaksOr257) {
  AttachedFakePort fake;
  EXPECT_EQ(SendAbort(fake.id()), 261);
  EXPECT_EQ(fake.port().Written(), Bytes(4, 0x15));
  fake.port().failWrites = true;
  EXPECT_EQ(SendAbort(fake.id()), 257);
}

}  // namespace
}  // namespace korvane
