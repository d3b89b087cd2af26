// XMODEM-1K between the library and lrzsz (sx -k, rx) over a pseudo-terminal line, through
// PAKETO_SEND and PAKETO_RECEIVE, and TRANSFER's receiver taking large blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_directory.h"
#include "transfer/line_session.h"
#include "transfer/lrzsz.h"
#include "transfer/paketo.h"
#include "transfer/sample_files.h"

namespace korvane {
namespace {

using testing::Bytes;
using testing::LineLink;
using testing::LineOutcome;
using testing::LineSession;

constexpr size_t kMegabyte = 1024 * 1024;
// STX or SOH, the number and its complement, the data and the CRC.
constexpr uint64_t kLargeFrame = 3 + 1024 + 2;
constexpr uint64_t kSmallFrame = 3 + 128 + 2;

// Whether `surplus` bytes beyond the file's blocks are repeats of whole blocks (of the sizes
// the file had) and one to five EOTs.
bool WholeRepeatsAndEots(uint64_t surplus, bool large, bool small) {
  for (uint64_t a = 0; large ? a * kLargeFrame <= surplus : a == 0; ++a) {
    const uint64_t rest = surplus - a * kLargeFrame;
    for (uint64_t eots = 1; eots <= 5 && eots <= rest; ++eots) {
      if ((rest - eots) % kSmallFrame == 0 && (small || rest == eots)) return true;
    }
  }
  return false;
}

std::string Tail(const std::string& log) {
  return log.size() > 300 ? log.substr(log.size() - 300) : log;
}

class Xmodem1kTest : public ::testing::TestWithParam<size_t> {
 protected:
  void SetUp() override {
    if (!testing::LrzszInstalled()) GTEST_SKIP() << "lrzsz (sx, rx) is not installed";
    ASSERT_TRUE(session.Ready()) << "cannot open the pseudo-terminal as a comm port";
  }
  testing::TempDirectory folder;
  LineSession session;
};

std::string SizeName(const ::testing::TestParamInfo<size_t>& info) {
  return std::to_string(info.param);
}

// Every progress report, for the checks of the names and counts.
struct Reports {
  std::vector<PaketoProgress> all;
  std::vector<std::string> names;
  static bool Take(void* context, const PaketoProgress* p) {
    auto* self = static_cast<Reports*>(context);
    self->all.push_back(*p);
    self->names.emplace_back(p->fileName);
    return true;
  }
};

using Library1kSendsToRx = Xmodem1kTest;

TEST_P(Library1kSendsToRx, LargeBlocksThenSmallOnesForTheTail) {
  const size_t size = GetParam();
  const Bytes content = testing::SampleBytes(size, 21);
  const std::string source = folder.File("source.bin");
  testing::WriteWholeFile(source, content);
  Reports reports;
  const PaketoCallbacks callbacks{sizeof(PaketoCallbacks), &Reports::Take, nullptr, &reports};
  const char* files[] = {source.c_str()};
  LineOutcome out = session.SendWith(
      [&](uint8_t port) { return PAKETO_SEND(PAKETO_XMODEM_1K, files, 1, port, &callbacks); },
      {"rx", "-c", "in.bin"}, folder.Path());
  EXPECT_EQ(out.peerExit, 0) << Tail(out.peerLog);
  // rx may throw its own final ACK away when it leaves; then only the EOT went unanswered.
  if (!(out.hungUp && out.result == PAKETO_TIMED_OUT)) {
    EXPECT_EQ(out.result, 0);
  }
  // rx keeps the padding, up to a whole small block.
  const Bytes received = testing::ReadWholeFile(folder.File("in.bin"));
  ASSERT_EQ(received.size(), (size + 127) / 128 * 128);
  EXPECT_TRUE(std::equal(content.begin(), content.end(), received.begin()));
  // The line carried size / 1024 large blocks and the rest in small ones, and the EOTs; rx
  // -c loses a block now and then (it clears its input after each ACK), which comes again.
  const uint64_t large = size / 1024;
  const uint64_t small = (size % 1024 + 127) / 128;
  const uint64_t blocks = large * kLargeFrame + small * kSmallFrame;
  const uint64_t carried = session.link().Carried(LineLink::A);
  ASSERT_GE(carried, blocks + 1);
  EXPECT_TRUE(WholeRepeatsAndEots(carried - blocks, large > 0, small > 0)) << carried;
  ASSERT_FALSE(reports.all.empty());
  EXPECT_EQ(reports.names.front(), "source.bin");
  EXPECT_EQ(reports.all.front().stage, PAKETO_STAGE_FILE_START);
  EXPECT_EQ(reports.all.front().bytesTotal, static_cast<int64_t>(size));
  for (const PaketoProgress& p : reports.all) EXPECT_LE(p.bytesDone, static_cast<int64_t>(size));
}

INSTANTIATE_TEST_SUITE_P(Sizes, Library1kSendsToRx,
                         ::testing::Values(0, 1, 127, 128, 1023, 1024, 1025, kMegabyte), SizeName);

using LibraryReceivesFromSx1k = Xmodem1kTest;

TEST_P(LibraryReceivesFromSx1k, FileArrivesExactly) {
  const size_t size = GetParam();
  const Bytes content = testing::SampleBytes(size, 22);
  testing::WriteWholeFile(folder.File("out.bin"), content);
  testing::TempDirectory downloads;
  Reports reports;
  const PaketoCallbacks callbacks{sizeof(PaketoCallbacks), &Reports::Take, nullptr, &reports};
  LineOutcome out = session.ReceiveWith(
      [&](uint8_t port) {
        return PAKETO_RECEIVE(PAKETO_XMODEM, downloads.Path().c_str(), "../Empfang.bin",
                              PAKETO_EXISTING_KEEP_BOTH, port, &callbacks);
      },
      {"sx", "-k", "out.bin"}, folder.Path());
  ASSERT_EQ(out.result, 0) << Tail(out.peerLog);
  EXPECT_EQ(downloads.Names(), std::vector<std::string>{"Empfang.bin"});
  EXPECT_EQ(downloads.ReadFile("Empfang.bin"), content);
  ASSERT_FALSE(reports.all.empty());
  EXPECT_EQ(reports.names.back(), "Empfang.bin");
  EXPECT_EQ(reports.all.back().stage, PAKETO_STAGE_FILE_DONE);
  EXPECT_EQ(reports.all.back().bytesDone, static_cast<int64_t>(size));
}

// sx sends nothing for an empty file but EOT, which an XMODEM receiver cannot tell from a lost
// start; the sizes from 1 on.
INSTANTIATE_TEST_SUITE_P(Sizes, LibraryReceivesFromSx1k,
                         ::testing::Values(1, 127, 128, 1023, 1024, 1025, kMegabyte), SizeName);

TEST_F(Xmodem1kTest, TransferReceivesLargeBlocks) {
  const Bytes content = testing::SampleBytes(5000, 23);
  testing::WriteWholeFile(folder.File("out.bin"), content);
  const std::string target = folder.File("received.bin");
  LineOutcome out = session.Receive(target, {"sx", "-k", "out.bin"}, folder.Path());
  ASSERT_EQ(out.result, 0) << Tail(out.peerLog);
  EXPECT_EQ(testing::ReadWholeFile(target), content);
}

}  // namespace
}  // namespace korvane
