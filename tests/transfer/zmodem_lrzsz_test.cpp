// The ZMODEM engine against lrzsz (sz, rz) over a pseudo-terminal line, both ways.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/comm.h"
#include "support/temp_directory.h"
#include "transfer/line_link.h"
#include "transfer/lrzsz.h"
#include "transfer/sample_files.h"
#include "transfer/transfer_line.h"
#include "transfer/zmodem_link.h"
#include "transfer/zmodem_receiver.h"
#include "transfer/zmodem_sender.h"

namespace korvane::zmodem {
namespace {

using korvane::testing::Bytes;
using korvane::testing::LineLink;
using korvane::testing::LrzszProcess;
using korvane::testing::TempDirectory;

std::string Tail(const std::string& log) {
  return log.size() > 600 ? log.substr(log.size() - 600) : log;
}

// One line with the engine on end A and an lrzsz program on end B.
class ZmodemLine {
 public:
  explicit ZmodemLine(korvane::testing::LineNoise noise = {}) : link_(noise) {
    port_ = link_.OpenPort(LineLink::A);
  }
  ~ZmodemLine() {
    if (port_ >= 0) CloseComm(port_);
  }
  bool Ready() const { return port_ >= 0; }
  LineLink& Link() { return link_; }

  struct Result {
    ZmodemOutcome outcome = ZmodemOutcome::Success;
    int peerExit = -1;
    std::string peerLog;
    std::vector<std::string> received;
  };

  // The engine receives into `into` from the lrzsz command `peer` run in `from`.
  Result Receive(const std::vector<std::string>& peer, const std::string& from,
                 const std::string& into, ZmodemOptions options = {}) {
    LrzszProcess process(peer, link_.Terminal(LineLink::B), from);
    TransferLine line(static_cast<uint8_t>(port_));
    ZmodemLink zlink(line, std::chrono::seconds(10));
    ZmodemReceiver receiver(zlink, into, options, nullptr);
    Result result;
    result.outcome = receiver.Run();
    result.received = receiver.Received();
    if (!process.Wait(10000)) process.Kill();
    result.peerExit = process.ExitCode();
    result.peerLog = process.Log();
    return result;
  }

  // The engine sends `files` to the lrzsz command `peer` run in `into`.
  Result Send(const std::vector<std::string>& files, const std::vector<std::string>& peer,
              const std::string& into, ZmodemOptions options = {}) {
    LrzszProcess process(peer, link_.Terminal(LineLink::B), into);
    TransferLine line(static_cast<uint8_t>(port_));
    ZmodemLink zlink(line, std::chrono::seconds(10));
    ZmodemSender sender(zlink, options, nullptr);
    Result result;
    result.outcome = sender.Run(files);
    if (!process.Wait(10000)) process.Kill();
    result.peerExit = process.ExitCode();
    result.peerLog = process.Log();
    return result;
  }

 private:
  LineLink link_;
  int16_t port_ = -1;
};

struct SizeCase {
  size_t size;
  bool crc16;  // the CRC-16 frames of sz -o; CRC-32 otherwise
};

class ZmodemSizes : public ::testing::TestWithParam<SizeCase> {
 protected:
  void SetUp() override {
    if (!korvane::testing::LrzszInstalled()) GTEST_SKIP() << "lrzsz is not installed";
    ASSERT_TRUE(line.Ready());
  }
  TempDirectory from;
  TempDirectory into;
  ZmodemLine line;
};

std::string SizeName(const ::testing::TestParamInfo<SizeCase>& info) {
  return std::to_string(info.param.size) + (info.param.crc16 ? "Crc16" : "Crc32");
}

TEST_P(ZmodemSizes, SzToEngine) {
  const Bytes content = korvane::testing::SampleBytes(GetParam().size, 3);
  korvane::testing::WriteWholeFile(from.File("data.bin"), content);
  std::vector<std::string> sz{"sz"};
  if (GetParam().crc16) sz.push_back("-o");
  sz.push_back("data.bin");
  const auto result = line.Receive(sz, from.Path(), into.Path());
  EXPECT_EQ(result.outcome, ZmodemOutcome::Success) << Tail(result.peerLog);
  EXPECT_EQ(result.peerExit, 0) << Tail(result.peerLog);
  EXPECT_EQ(korvane::testing::ReadWholeFile(into.File("data.bin")), content);
}

TEST_P(ZmodemSizes, EngineToRz) {
  const Bytes content = korvane::testing::SampleBytes(GetParam().size, 4);
  korvane::testing::WriteWholeFile(from.File("data.bin"), content);
  ZmodemOptions options;
  options.crc32 = !GetParam().crc16;
  const auto result = line.Send({from.File("data.bin")}, {"rz"}, into.Path(), options);
  EXPECT_EQ(result.outcome, ZmodemOutcome::Success) << Tail(result.peerLog);
  EXPECT_EQ(result.peerExit, 0) << Tail(result.peerLog);
  EXPECT_EQ(korvane::testing::ReadWholeFile(into.File("data.bin")), content);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ZmodemSizes,
                         ::testing::Values(SizeCase{0, false}, SizeCase{1, false},
                                           SizeCase{127, false}, SizeCase{128, true},
                                           SizeCase{1023, false}, SizeCase{1024, true},
                                           SizeCase{1025, false}, SizeCase{1 << 20, false},
                                           SizeCase{1 << 20, true}),
                         SizeName);

}  // namespace
}  // namespace korvane::zmodem
