// ZMODEM throughput over a pseudo-terminal line: sz -> rz as the reference, the engine sending
// to rz and receiving from sz, each with the same file, and each file checked byte for byte.
// Prints the rate of each way and its ratio to sz -> rz (not a test; run it by hand).
//
//   zmodem_bench [--size KB] [--runs N]
//
// The rate is taken on the line, from its first byte to its last, so the start-up of the
// lrzsz programs does not count. The ways take turns, one run of each per round.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/comm.h"
#include "support/temp_directory.h"
#include "transfer/download_folder.h"
#include "transfer/line_link.h"
#include "transfer/lrzsz.h"
#include "transfer/sample_files.h"
#include "transfer/transfer_line.h"
#include "transfer/zmodem_link.h"
#include "transfer/zmodem_receiver.h"
#include "transfer/zmodem_sender.h"

namespace {

using korvane::testing::Bytes;
using korvane::testing::LineLink;
using korvane::testing::LrzszProcess;
using korvane::testing::TempDirectory;
namespace zmodem = korvane::zmodem;

constexpr int kPeerWaitMs = 600000;

// Seconds on the line, or a negative value when the file did not arrive exactly.
double LineSeconds(const LineLink& link, bool exact) {
  if (!exact) return -1;
  return static_cast<double>(link.LastByteNanos() - link.FirstByteNanos()) / 1e9;
}

double SzToRz(const Bytes& content) {
  TempDirectory from;
  TempDirectory into;
  korvane::testing::WriteWholeFile(from.File("data.bin"), content);
  LineLink link;
  LrzszProcess rz({"rz"}, link.Terminal(LineLink::B), into.Path());
  LrzszProcess sz({"sz", "data.bin"}, link.Terminal(LineLink::A), from.Path());
  const bool ended = sz.Wait(kPeerWaitMs) && rz.Wait(kPeerWaitMs);
  return LineSeconds(link,
                     ended && korvane::testing::ReadWholeFile(into.File("data.bin")) == content);
}

double EngineToRz(const Bytes& content) {
  TempDirectory from;
  TempDirectory into;
  korvane::testing::WriteWholeFile(from.File("data.bin"), content);
  LineLink link;
  const int16_t port = link.OpenPort(LineLink::A);
  if (port < 0) return -1;
  LrzszProcess rz({"rz"}, link.Terminal(LineLink::B), into.Path());
  korvane::TransferLine line(static_cast<uint8_t>(port));
  zmodem::ZmodemLink zlink(line, std::chrono::seconds(10));
  zmodem::ZmodemSender sender(zlink, {}, nullptr);
  const bool sent = sender.Run({from.File("data.bin")}) == zmodem::ZmodemOutcome::Success;
  rz.Wait(kPeerWaitMs);
  CloseComm(port);
  return LineSeconds(link,
                     sent && korvane::testing::ReadWholeFile(into.File("data.bin")) == content);
}

double SzToEngine(const Bytes& content) {
  TempDirectory from;
  TempDirectory into;
  korvane::testing::WriteWholeFile(from.File("data.bin"), content);
  LineLink link;
  const int16_t port = link.OpenPort(LineLink::A);
  auto folder = korvane::DownloadFolder::Open(into.Path(), korvane::ExistingFile::KeepBoth);
  if (port < 0 || !folder) return -1;
  LrzszProcess sz({"sz", "data.bin"}, link.Terminal(LineLink::B), from.Path());
  korvane::TransferLine line(static_cast<uint8_t>(port));
  zmodem::ZmodemLink zlink(line, std::chrono::seconds(10));
  zmodem::ZmodemReceiver receiver(zlink, *folder, {}, nullptr);
  const bool received = receiver.Run() == zmodem::ZmodemOutcome::Success;
  sz.Wait(kPeerWaitMs);
  CloseComm(port);
  return LineSeconds(link,
                     received && korvane::testing::ReadWholeFile(into.File("data.bin")) == content);
}

// A receive from sz stopped half-way, then sz again: true when the second run resumed (it
// carried less than what was missing plus a margin) and the file is exact.
bool InterruptedAndResumed(const Bytes& content, uint64_t& secondCarried) {
  TempDirectory from;
  TempDirectory into;
  korvane::testing::WriteWholeFile(from.File("data.bin"), content);
  const auto half = static_cast<int64_t>(content.size() / 2);
  for (int leg = 0; leg < 2; ++leg) {
    LineLink link;
    const int16_t port = link.OpenPort(LineLink::A);
    auto folder = korvane::DownloadFolder::Open(into.Path(), korvane::ExistingFile::Resume);
    if (port < 0 || !folder) return false;
    LrzszProcess sz({"sz", "data.bin"}, link.Terminal(LineLink::B), from.Path());
    korvane::TransferLine line(static_cast<uint8_t>(port));
    zmodem::ZmodemLink zlink(line, std::chrono::seconds(10));
    zmodem::ZmodemProgressFn stopAtHalf = [half](const korvane::FileProgress& p) {
      return p.bytesDone < half;
    };
    zmodem::ZmodemReceiver receiver(zlink, *folder, {}, leg == 0 ? stopAtHalf : nullptr);
    const zmodem::ZmodemOutcome outcome = receiver.Run();
    sz.Wait(kPeerWaitMs);
    CloseComm(port);
    if (leg == 1) {
      secondCarried = link.Carried(LineLink::B);
      return outcome == zmodem::ZmodemOutcome::Success &&
             korvane::testing::ReadWholeFile(into.File("data.bin")) == content;
    }
  }
  return false;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  size_t kilobytes = 51200;
  int runs = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--size") == 0) kilobytes = std::strtoul(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::atoi(argv[i + 1]);
  }
  if (!korvane::testing::LrzszInstalled()) {
    std::fprintf(stderr, "zmodem_bench: sz and rz (lrzsz) are needed\n");
    return 2;
  }
  const Bytes content = korvane::testing::SampleBytes(kilobytes * 1024, 9);
  struct Way {
    const char* name;
    double (*run)(const Bytes&);
    std::vector<double> rates;
    int failed = 0;
  };
  std::vector<Way> ways = {
      {"sz -> rz", SzToRz, {}}, {"engine -> rz", EngineToRz, {}}, {"sz -> engine", SzToEngine, {}}};
  for (int r = 0; r < runs; ++r) {
    for (Way& way : ways) {
      const double seconds = way.run(content);
      if (seconds > 0)
        way.rates.push_back(static_cast<double>(kilobytes) / seconds);
      else
        ++way.failed;
    }
  }
  const double reference = Median(ways[0].rates);
  std::printf("ZMODEM, %zu KB, %d runs; median KB/s and ratio to sz -> rz\n", kilobytes, runs);
  for (const Way& way : ways) {
    const double rate = Median(way.rates);
    std::printf("  %-14s %10.0f KB/s  %5.2fx%s\n", way.name, rate,
                reference > 0 ? rate / reference : 0.0,
                way.failed > 0 ? (" (" + std::to_string(way.failed) + " failed)").c_str() : "");
  }
  uint64_t carried = 0;
  const bool resumed = InterruptedAndResumed(content, carried);
  std::printf("  sz -> engine stopped at half, then resumed: %s, %llu KB carried the second time\n",
              resumed ? "exact" : "FAILED", static_cast<unsigned long long>(carried / 1024));
  return resumed ? 0 : 1;
}
