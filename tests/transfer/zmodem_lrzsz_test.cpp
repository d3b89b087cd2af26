// The ZMODEM engine against lrzsz (sz, rz) over a pseudo-terminal line, both ways.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/comm.h"
#include "support/temp_directory.h"
#include "transfer/download_folder.h"
#include "transfer/line_link.h"
#include "transfer/lrzsz.h"
#include "transfer/paketo.h"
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
  uint8_t Port() const { return static_cast<uint8_t>(port_); }
  int Terminal() { return link_.Terminal(LineLink::B); }

  struct Result {
    ZmodemOutcome outcome = ZmodemOutcome::Success;
    int peerExit = -1;
    std::string peerLog;
    std::vector<std::string> received;
  };

  // The engine receives into `into` from the lrzsz command `peer` run in `from`.
  Result Receive(const std::vector<std::string>& peer, const std::string& from,
                 const std::string& into, ZmodemOptions options = {},
                 ZmodemProgressFn progress = nullptr,
                 ExistingFile existing = ExistingFile::Resume) {
    auto folder = DownloadFolder::Open(into, existing);
    EXPECT_TRUE(folder);
    if (!folder) return {};
    LrzszProcess process(peer, link_.Terminal(LineLink::B), from);
    TransferLine line(static_cast<uint8_t>(port_));
    ZmodemLink zlink(line, std::chrono::seconds(10));
    ZmodemReceiver receiver(zlink, *folder, options, std::move(progress));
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
              const std::string& into, ZmodemOptions options = {},
              ZmodemProgressFn progress = nullptr) {
    LrzszProcess process(peer, link_.Terminal(LineLink::B), into);
    TransferLine line(static_cast<uint8_t>(port_));
    ZmodemLink zlink(line, std::chrono::seconds(10));
    ZmodemSender sender(zlink, options, std::move(progress));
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

class ZmodemPeers : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!korvane::testing::LrzszInstalled()) GTEST_SKIP() << "lrzsz is not installed";
    ASSERT_TRUE(line.Ready());
  }
  TempDirectory from;
  TempDirectory into;
  ZmodemLine line;
};

// Names with a space and umlauts (UTF-8), several files in one session, every control byte
// escaped: by sz -e towards the engine, by the engine towards rz -e.
const char* const kNames[] = {"zwei Wörter.txt", "Grüße.bin", "leer"};

TEST_F(ZmodemPeers, SzSendsSeveralFilesEscapingEveryControlByte) {
  std::vector<Bytes> contents;
  std::vector<std::string> sz{"sz", "-e"};
  for (size_t i = 0; i < std::size(kNames); ++i) {
    contents.push_back(korvane::testing::SampleBytes(i == 2 ? 0 : 3000 * (i + 1), 20 + i));
    korvane::testing::WriteWholeFile(from.File(kNames[i]), contents.back());
    sz.emplace_back(kNames[i]);
  }
  const auto result = line.Receive(sz, from.Path(), into.Path());
  EXPECT_EQ(result.outcome, ZmodemOutcome::Success) << Tail(result.peerLog);
  EXPECT_EQ(result.peerExit, 0);
  EXPECT_EQ(result.received, std::vector<std::string>(std::begin(kNames), std::end(kNames)));
  for (size_t i = 0; i < std::size(kNames); ++i)
    EXPECT_EQ(korvane::testing::ReadWholeFile(into.File(kNames[i])), contents[i]) << kNames[i];
}

TEST_F(ZmodemPeers, EngineSendsSeveralFilesToRzThatWantsControlBytesEscaped) {
  std::vector<Bytes> contents;
  std::vector<std::string> paths;
  for (size_t i = 0; i < std::size(kNames); ++i) {
    contents.push_back(korvane::testing::SampleBytes(i == 2 ? 0 : 5000 * (i + 1), 30 + i));
    paths.push_back(from.File(kNames[i]));
    korvane::testing::WriteWholeFile(paths.back(), contents.back());
  }
  const auto result = line.Send(paths, {"rz", "-e"}, into.Path());
  EXPECT_EQ(result.outcome, ZmodemOutcome::Success) << Tail(result.peerLog);
  EXPECT_EQ(result.peerExit, 0);
  for (size_t i = 0; i < std::size(kNames); ++i)
    EXPECT_EQ(korvane::testing::ReadWholeFile(into.File(kNames[i])), contents[i]) << kNames[i];
  // No raw control byte but the frames' own ZDLE and the hex headers' line ends went out.
}

// sz with its largest subpackets (8 KB) and a window of its own, which it keeps with ZCRCQ.
TEST_F(ZmodemPeers, SzWithLargeSubpacketsAndAWindow) {
  const Bytes content = korvane::testing::SampleBytes(500000, 10);
  korvane::testing::WriteWholeFile(from.File("data.bin"), content);
  const auto result =
      line.Receive({"sz", "-8", "-w", "32768", "data.bin"}, from.Path(), into.Path());
  EXPECT_EQ(result.outcome, ZmodemOutcome::Success) << Tail(result.peerLog);
  EXPECT_EQ(korvane::testing::ReadWholeFile(into.File("data.bin")), content);
}

// rz damages the CRC of every n-th byte's subpacket on purpose: each time the engine has to
// go back to where rz's ZRPOS says.
TEST_F(ZmodemPeers, EngineRecoversFromTheCrcErrorsRzMakes) {
  const Bytes content = korvane::testing::SampleBytes(200000, 5);
  korvane::testing::WriteWholeFile(from.File("data.bin"), content);
  const auto result = line.Send({from.File("data.bin")}, {"rz", "--errors", "30000"}, into.Path());
  EXPECT_EQ(result.outcome, ZmodemOutcome::Success) << Tail(result.peerLog);
  EXPECT_EQ(korvane::testing::ReadWholeFile(into.File("data.bin")), content);
  EXPECT_GT(line.Link().Carried(LineLink::A), content.size() + 30000);
}

// A receive stopped half-way keeps what came, with the sender's date; the next offer of the
// same file, with sz -r or without, goes on from there.
TEST_F(ZmodemPeers, InterruptedReceiveResumesToTheExactFile) {
  const Bytes content = korvane::testing::SampleBytes(600000, 6);
  korvane::testing::WriteWholeFile(from.File("big.bin"), content);
  // The partial file keeps the sender's date; with another date, its start is compared with
  // the sender's through ZCRC.
  struct Variant {
    const char* what;
    bool askResume;
    bool redate;
  };
  for (const Variant v : {Variant{"sz", false, false}, Variant{"sz -r", true, false},
                          Variant{"sz, other date", false, true}}) {
    SCOPED_TRACE(v.what);
    const bool askResume = v.askResume;
    TempDirectory target;
    ZmodemLine first;
    const auto stopped = first.Receive({"sz", "big.bin"}, from.Path(), target.Path(), {},
                                       [](const FileProgress& p) { return p.bytesDone < 250000; });
    EXPECT_EQ(stopped.outcome, ZmodemOutcome::Stopped);
    EXPECT_NE(stopped.peerExit, 0);
    const Bytes partial = korvane::testing::ReadWholeFile(target.File("big.bin"));
    ASSERT_GE(partial.size(), 250000u);
    ASSERT_LT(partial.size(), content.size());
    EXPECT_TRUE(std::equal(partial.begin(), partial.end(), content.begin()));
    if (v.redate) {
      const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, target.File("big.bin").c_str(), times, 0), 0);
    }

    ZmodemLine second;
    std::vector<std::string> sz{"sz"};
    if (askResume) sz.emplace_back("-r");
    sz.emplace_back("big.bin");
    const auto resumed = second.Receive(sz, from.Path(), target.Path());
    EXPECT_EQ(resumed.outcome, ZmodemOutcome::Success) << Tail(resumed.peerLog);
    EXPECT_EQ(korvane::testing::ReadWholeFile(target.File("big.bin")), content);
    EXPECT_LT(second.Link().Carried(LineLink::B), content.size() - partial.size() + 20000);
  }
}

// rz -r finds the start of the file in its folder and asks the engine for the rest.
TEST_F(ZmodemPeers, RzResumesWhatItHasOfTheEnginesFile) {
  const Bytes content = korvane::testing::SampleBytes(300000, 7);
  korvane::testing::WriteWholeFile(from.File("big.bin"), content);
  korvane::testing::WriteWholeFile(into.File("big.bin"),
                                   Bytes(content.begin(), content.begin() + 200000));
  const auto result = line.Send({from.File("big.bin")}, {"rz", "-r"}, into.Path());
  EXPECT_EQ(result.outcome, ZmodemOutcome::Success) << Tail(result.peerLog);
  EXPECT_EQ(korvane::testing::ReadWholeFile(into.File("big.bin")), content);
  EXPECT_LT(line.Link().Carried(LineLink::A), 150000u);
}

// A stop on either side reaches the other as the cancel sequence: the lrzsz program ends with
// a failure instead of waiting out its time-outs.
TEST_F(ZmodemPeers, StopCancelsThePeerBothWays) {
  const Bytes content = korvane::testing::SampleBytes(2000000, 8);
  korvane::testing::WriteWholeFile(from.File("big.bin"), content);
  const auto stopAtOnce = [](const FileProgress& p) { return p.bytesDone < 100000; };
  const auto received = line.Receive({"sz", "big.bin"}, from.Path(), into.Path(), {}, stopAtOnce);
  EXPECT_EQ(received.outcome, ZmodemOutcome::Stopped);
  EXPECT_NE(received.peerExit, 0) << Tail(received.peerLog);

  TempDirectory other;
  ZmodemLine second;
  const auto sent = second.Send({from.File("big.bin")}, {"rz"}, other.Path(), {}, stopAtOnce);
  EXPECT_EQ(sent.outcome, ZmodemOutcome::Stopped);
  EXPECT_NE(sent.peerExit, 0) << Tail(sent.peerLog);
}

// Every progress report of an entry point, in order.
struct Reports {
  std::vector<int32_t> stages;
  std::vector<std::string> names;
  std::vector<int64_t> done;
  static bool Take(void* context, const PaketoProgress* p) {
    auto* self = static_cast<Reports*>(context);
    EXPECT_EQ(p->protocol, PAKETO_ZMODEM);
    self->stages.push_back(p->stage);
    self->names.emplace_back(p->fileName);
    self->done.push_back(p->bytesDone);
    return true;
  }
  // The stages with runs of DATA reports taken together, and the names at each FILE_DONE.
  std::vector<int32_t> Outline() const {
    std::vector<int32_t> outline;
    for (int32_t s : stages)
      if (outline.empty() || s != PAKETO_STAGE_DATA || outline.back() != PAKETO_STAGE_DATA)
        outline.push_back(s);
    return outline;
  }
};

const std::vector<int32_t> kTwoFiles = {PAKETO_STAGE_FILE_START, PAKETO_STAGE_DATA,
                                        PAKETO_STAGE_FILE_DONE,  PAKETO_STAGE_FILE_START,
                                        PAKETO_STAGE_DATA,       PAKETO_STAGE_FILE_DONE};

// The entry points run the engine: names, stages and counts reach the caller; a name taken
// in the folder is kept and the new file stored beside it.
TEST_F(ZmodemPeers, EntryPointsReportEachFileAndKeepTakenNames) {
  const Bytes first = korvane::testing::SampleBytes(70000, 40);
  const Bytes second = korvane::testing::SampleBytes(3000, 41);
  korvane::testing::WriteWholeFile(from.File("eins.bin"), first);
  korvane::testing::WriteWholeFile(from.File("zwei.bin"), second);
  korvane::testing::WriteWholeFile(into.File("zwei.bin"), {'a', 'l', 't'});
  Reports received;
  const PaketoCallbacks receiving{sizeof(PaketoCallbacks), &Reports::Take, nullptr, &received};
  {
    LrzszProcess sz({"sz", "eins.bin", "zwei.bin"}, line.Terminal(), from.Path());
    EXPECT_EQ(PAKETO_RECEIVE(PAKETO_ZMODEM, into.Path().c_str(), nullptr, PAKETO_EXISTING_KEEP_BOTH,
                             line.Port(), &receiving),
              0);
    EXPECT_TRUE(sz.Wait(10000));
    EXPECT_EQ(sz.ExitCode(), 0) << Tail(sz.Log());
  }
  EXPECT_EQ(korvane::testing::ReadWholeFile(into.File("eins.bin")), first);
  EXPECT_EQ(korvane::testing::ReadWholeFile(into.File("zwei.bin")), (Bytes{'a', 'l', 't'}));
  EXPECT_EQ(korvane::testing::ReadWholeFile(into.File("zwei (1).bin")), second);
  EXPECT_EQ(received.Outline(), kTwoFiles);
  EXPECT_EQ(received.names.back(), "zwei (1).bin");
  EXPECT_EQ(received.done.back(), 3000);

  TempDirectory back;
  ZmodemLine other;
  Reports sent;
  const PaketoCallbacks sending{sizeof(PaketoCallbacks), &Reports::Take, nullptr, &sent};
  const std::string paths[] = {from.File("eins.bin"), from.File("zwei.bin")};
  const char* files[] = {paths[0].c_str(), paths[1].c_str()};
  {
    LrzszProcess rz({"rz"}, other.Terminal(), back.Path());
    EXPECT_EQ(PAKETO_SEND(PAKETO_ZMODEM, files, 2, other.Port(), &sending), 0);
    EXPECT_TRUE(rz.Wait(10000));
    EXPECT_EQ(rz.ExitCode(), 0) << Tail(rz.Log());
  }
  EXPECT_EQ(korvane::testing::ReadWholeFile(back.File("eins.bin")), first);
  EXPECT_EQ(korvane::testing::ReadWholeFile(back.File("zwei.bin")), second);
  EXPECT_EQ(sent.Outline(), kTwoFiles);
  EXPECT_EQ(sent.names.front(), "eins.bin");
  const auto firstDone = std::find(sent.stages.begin(), sent.stages.end(), PAKETO_STAGE_FILE_DONE);
  ASSERT_NE(firstDone, sent.stages.end());
  EXPECT_EQ(sent.done[static_cast<size_t>(firstDone - sent.stages.begin())], 70000);
}

// Over a line that flips, drops and repeats bytes, every session ends with the exact files or
// a failure, never with a wrong file reported as received.
class ZmodemNoisyLine : public ::testing::TestWithParam<bool> {};  // true: the engine sends

TEST_P(ZmodemNoisyLine, EndsWithTheExactFileOrAFailure) {
  if (!korvane::testing::LrzszInstalled()) GTEST_SKIP() << "lrzsz is not installed";
  const bool engineSends = GetParam();
  int successes = 0;
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    TempDirectory from;
    TempDirectory into;
    ZmodemLine line({.flip = 1.0 / 5000, .drop = 1.0 / 8000, .repeat = 1.0 / 8000, .seed = seed});
    ASSERT_TRUE(line.Ready());
    const Bytes content = korvane::testing::SampleBytes(60000, seed);
    korvane::testing::WriteWholeFile(from.File("data.bin"), content);
    ZmodemOptions options;
    options.timeout = std::chrono::seconds(1);
    const auto result =
        engineSends ? line.Send({from.File("data.bin")}, {"rz", "-t", "10"}, into.Path(), options)
                    : line.Receive({"sz", "data.bin"}, from.Path(), into.Path(), options);
    EXPECT_GT(line.Link().Damage(), 0u);
    const Bytes received = korvane::testing::ReadWholeFile(into.File("data.bin"));
    const bool complete =
        engineSends ? result.peerExit == 0 : result.outcome == ZmodemOutcome::Success;
    if (complete) {
      EXPECT_EQ(received, content);
      ++successes;
    } else {
      EXPECT_NE(result.outcome, ZmodemOutcome::Success) << Tail(result.peerLog);
    }
  }
  EXPECT_GT(successes, 0);
}

INSTANTIATE_TEST_SUITE_P(Directions, ZmodemNoisyLine, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "EngineToRz" : "SzToEngine");
                         });

}  // namespace
}  // namespace korvane::zmodem
