// The library against lrzsz (sx, rx) over a pseudo-terminal line, and against itself.
#include "transfer/lrzsz.h"

#include <gtest/gtest.h>

#include <future>
#include <ostream>
#include <string>

#include "platform/comm.h"
#include "support/e2e/lrzsz_on_line.h"
#include "support/temp_directory.h"
#include "transfer/line_session.h"
#include "transfer/paketo.h"
#include "transfer/sample_files.h"

namespace korvane {
namespace {

using testing::Bytes;
using testing::LineLink;
using testing::LineOutcome;
using testing::LineSession;

struct LineCase {
  size_t size;
  bool crc;
};

void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.size << " bytes, " << (c.crc ? "CRC" : "checksum");
}

std::string Name(const ::testing::TestParamInfo<LineCase>& info) {
  return std::to_string(info.param.size) + (info.param.crc ? "Crc" : "Checksum");
}

class LrzszTest : public ::testing::TestWithParam<LineCase> {
 protected:
  void SetUp() override {
    if (!testing::LrzszInstalled()) GTEST_SKIP() << "lrzsz (sx, rx) is not installed";
    ASSERT_TRUE(session.Ready()) << "cannot open the pseudo-terminal as a comm port";
  }
  testing::TempDirectory folder;
  LineSession session;
};

std::string Tail(const std::string& log) {
  return log.size() > 300 ? log.substr(log.size() - 300) : log;
}

// rx keeps the padding: what arrives is the file followed by 0x1A up to a whole block.
void ExpectPadded(const Bytes& received, const Bytes& content) {
  ASSERT_EQ(received.size(), (content.size() + 127) / 128 * 128);
  EXPECT_TRUE(std::equal(content.begin(), content.end(), received.begin()));
  for (size_t i = content.size(); i < received.size(); ++i) ASSERT_EQ(received[i], 0x1A) << i;
}

class LibrarySendsToRx : public LrzszTest {};

TEST_P(LibrarySendsToRx, FileArrivesWhole) {
  Bytes content = testing::SampleBytes(GetParam().size, 11);
  std::string source = folder.File("source.bin");
  testing::WriteWholeFile(source, content);
  std::vector<std::string> rx{"rx"};
  if (GetParam().crc) rx.push_back("-c");
  rx.push_back("in.bin");  // rx refuses names with a folder part; it runs in the folder
  LineOutcome out = session.Send(source, rx, folder.Path());
  EXPECT_EQ(out.peerExit, 0) << Tail(out.peerLog);
  // rx may throw its own final ACK away when it leaves; then only the EOT went unanswered.
  if (!(out.hungUp && out.result == PAKETO_TIMED_OUT)) {
    EXPECT_EQ(out.result, 0);
  }
  ExpectPadded(testing::ReadWholeFile(folder.File("in.bin")), content);
  // The blocks had the size of the mode rx asked for (SOH, 2, 128, CRC 2 or checksum 1), and
  // one EOT followed them; more EOTs only when rx's last ACK was lost as it left.
  uint64_t blockBytes = GetParam().crc ? 133 : 132;
  uint64_t carried = session.link().Carried(LineLink::A);
  const uint64_t eots = carried % blockBytes;
  EXPECT_GE(eots, 1u) << carried;
  EXPECT_LE(eots, out.hungUp ? 5u : 1u) << carried;
  EXPECT_GE(carried / blockBytes, (content.size() + 127) / 128) << carried;
}

INSTANTIATE_TEST_SUITE_P(Sizes, LibrarySendsToRx,
                         ::testing::Values(LineCase{1, true}, LineCase{128, true},
                                           LineCase{129, true}, LineCase{40000, true},
                                           LineCase{1, false}, LineCase{128, false},
                                           LineCase{129, false}, LineCase{40000, false}),
                         Name);

// The same with rx on a socket joined to the line's far end: there its last ACK is not thrown
// away as it leaves, so nothing excuses a transfer that does not end in success, and exactly
// one EOT went out.
TEST_P(LibrarySendsToRx, SucceedsWhenRxKeepsItsLastAck) {
  Bytes content = testing::SampleBytes(GetParam().size, 13);
  std::string source = folder.File("source.bin");
  testing::WriteWholeFile(source, content);
  std::vector<std::string> rx{"rx"};
  if (GetParam().crc) rx.push_back("-c");
  rx.push_back("in.bin");
  int16_t result = -1;
  {
    testing::e2e::LrzszOnLine peer(session.link().Terminal(LineLink::B), rx, folder.Path());
    result = TRANSFER(source.c_str(), static_cast<uint8_t>(session.Port()), 1, 0, nullptr);
    EXPECT_TRUE(peer.EndedWell(5000)) << Tail(peer.Log());
  }
  EXPECT_EQ(result, 0);
  ExpectPadded(testing::ReadWholeFile(folder.File("in.bin")), content);
  const uint64_t blockBytes = GetParam().crc ? 133 : 132;
  EXPECT_EQ(session.link().Carried(LineLink::A) % blockBytes, 1u);
}

class LibraryReceivesFromSx : public LrzszTest {};

TEST_P(LibraryReceivesFromSx, FileArrivesExactly) {
  Bytes content = testing::SampleBytes(GetParam().size, 12);
  testing::WriteWholeFile(folder.File("out.bin"), content);
  std::string target = folder.File("received.bin");
  LineOutcome out = session.Receive(target, {"sx", "out.bin"}, folder.Path());
  EXPECT_EQ(out.result, 0) << Tail(out.peerLog);
  EXPECT_EQ(testing::ReadWholeFile(target), content);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LibraryReceivesFromSx,
                         ::testing::Values(LineCase{1, true}, LineCase{128, true},
                                           LineCase{129, true}, LineCase{40000, true}),
                         Name);

TEST(LibraryToLibrary, BothHalvesAgreeOverALine) {
  testing::TempDirectory folder;
  LineLink link;
  int16_t sender = link.OpenPort(LineLink::A);
  int16_t receiver = link.OpenPort(LineLink::B);
  ASSERT_GE(sender, 0);
  ASSERT_GE(receiver, 0);
  // Ends in the file's own 0x1A bytes, which the receiving side cuts with the padding.
  Bytes content = testing::SampleBytes(40000, 13);
  content.insert(content.end(), {0x41, 0x1A});
  std::string source = folder.File("source.bin");
  std::string target = folder.File("target.bin");
  testing::WriteWholeFile(source, content);
  auto received = std::async(std::launch::async, [&] {
    return TRANSFER(target.c_str(), static_cast<uint8_t>(receiver), 0, 0, nullptr);
  });
  EXPECT_EQ(TRANSFER(source.c_str(), static_cast<uint8_t>(sender), 1, 0, nullptr), 0);
  EXPECT_EQ(received.get(), 0);
  content.pop_back();
  EXPECT_EQ(testing::ReadWholeFile(target), content);
  CloseComm(sender);
  CloseComm(receiver);
}

}  // namespace
}  // namespace korvane
