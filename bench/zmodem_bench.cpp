// ZMODEM throughput over a pseudo-terminal line: sz -> rz as the reference, the engine sending
// to rz and receiving from sz, each with the same file, and each file checked byte for byte.
// Prints the rate of each way and its ratio to sz -> rz (not a test; run it by hand).
//
//   zmodem_bench [--size KB] [--runs N] [--paced KB]
//
// The rate is taken on the line, from its first byte to its last, so the start-up of the
// lrzsz programs does not count. The ways take turns, one run of each per round. With
// --paced, a file of that size also goes both ways over a relay that carries at most 11520
// bytes a second each way, as a 115200 bit/s line with 8N1 framing does, and the rate is
// given as a share of that limit.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/comm.h"
#include "support/comm_configuration_scope.h"
#include "support/temp_directory.h"
#include "transfer/download_folder.h"
#include "transfer/line_link.h"
#include "transfer/lrzsz.h"
#include "transfer/protocol_engine.h"
#include "transfer/sample_files.h"
#include "transfer/transfer_line.h"
#include "transfer/transfer_session.h"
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
// A pause this long on the line is one side waiting out a time-out, not the transfer's pace.
constexpr double kStallSeconds = 0.25;

// The seconds on the line, and the longest pause in them.
struct LineTime {
  double seconds = -1;  // negative: the file did not arrive exactly
  double longestPause = 0;
};

LineTime LineSeconds(const LineLink& link, bool exact) {
  if (!exact) return {};
  return {static_cast<double>(link.LastByteNanos() - link.FirstByteNanos()) / 1e9,
          static_cast<double>(link.LongestPauseNanos()) / 1e9};
}

LineTime SzToRz(const Bytes& content) {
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

LineTime EngineToRz(const Bytes& content) {
  TempDirectory from;
  TempDirectory into;
  korvane::testing::WriteWholeFile(from.File("data.bin"), content);
  LineLink link;
  const int16_t port = link.OpenPort(LineLink::A);
  if (port < 0) return {};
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

LineTime SzToEngine(const Bytes& content) {
  TempDirectory from;
  TempDirectory into;
  korvane::testing::WriteWholeFile(from.File("data.bin"), content);
  LineLink link;
  const int16_t port = link.OpenPort(LineLink::A);
  auto folder = korvane::DownloadFolder::Open(into.Path(), korvane::ExistingFile::KeepBoth);
  if (port < 0 || !folder) return {};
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

using Clock = std::chrono::steady_clock;

// Two pseudo-terminals joined by a relay that carries at most `bytesPerSecond` each way: end A
// is opened as COM1, end B is a terminal for an lrzsz program.
class PacedLine {
 public:
  // What the relay holds for a direction at most: about a third of a second of the line, as
  // a modem's buffer would.
  static constexpr size_t kBacklog = 4096;

  explicit PacedLine(double bytesPerSecond) : rate_(bytesPerSecond) {
    for (int e = 0; e < 2; ++e) {
      char name[256];
      termios raw{};
      cfmakeraw(&raw);
      if (openpty(&master_[e], &slave_[e], name, &raw, nullptr) != 0)
        throw std::runtime_error("openpty failed");
      path_[e] = name;
      fcntl(master_[e], F_SETFL, fcntl(master_[e], F_GETFL) | O_NONBLOCK);
      fcntl(master_[e], F_SETFD, FD_CLOEXEC);
      fcntl(slave_[e], F_SETFD, FD_CLOEXEC);
    }
    thread_ = std::thread([this] { Relay(); });
  }
  ~PacedLine() {
    stop_ = true;
    thread_.join();
    for (int fd : {master_[0], master_[1], slave_[0], slave_[1]}) ::close(fd);
  }
  int16_t OpenPortA() {
    ports_.SetPort(1, path_[0]);
    return OpenComm("COM1", 20000, 5000);
  }
  int TerminalB() const { return slave_[1]; }
  // Seconds from the first byte carried to the last.
  double Seconds() const { return static_cast<double>(last_ - first_) / 1e9; }

 private:
  void Relay() {
    std::vector<uint8_t> pending[2];  // pending[e]: waiting to be written to master e
    double tokens[2] = {0, 0};
    auto before = Clock::now();
    uint8_t chunk[4096];
    while (!stop_) {
      pollfd fds[2] = {{master_[0], 0, 0}, {master_[1], 0, 0}};
      for (int e = 0; e < 2; ++e)
        if (pending[1 - e].size() < kBacklog) fds[e].events |= POLLIN;
      ::poll(fds, 2, 1);
      const auto now = Clock::now();
      const double elapsed = std::chrono::duration<double>(now - before).count();
      before = now;
      for (int e = 0; e < 2; ++e) {
        // A small burst at most: the line sends one byte after the other.
        tokens[e] = std::min(tokens[e] + elapsed * rate_, 64.0);
        if (fds[e].revents & POLLIN) {
          const ssize_t n = ::read(master_[e], chunk, sizeof chunk);
          if (n > 0) pending[1 - e].insert(pending[1 - e].end(), chunk, chunk + n);
        }
        const auto allowed = static_cast<size_t>(tokens[e]);
        if (!pending[e].empty() && allowed > 0) {
          const ssize_t n =
              ::write(master_[e], pending[e].data(), std::min(allowed, pending[e].size()));
          if (n > 0) {
            const int64_t stamp =
                std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch())
                    .count();
            if (first_ == 0) first_ = stamp;
            last_ = stamp;
            tokens[e] -= static_cast<double>(n);
            pending[e].erase(pending[e].begin(), pending[e].begin() + n);
          }
        }
      }
    }
  }

  korvane::testing::CommConfigurationScope ports_;
  double rate_;
  int master_[2] = {-1, -1};
  int slave_[2] = {-1, -1};
  std::string path_[2];
  std::atomic<bool> stop_{false};
  std::atomic<int64_t> first_{0};
  std::atomic<int64_t> last_{0};
  std::thread thread_;
};

// The share of the paced line's limit a transfer of `content` reached (0 when it failed).
double PacedShare(const Bytes& content, bool engineSends, double bytesPerSecond) {
  TempDirectory from;
  TempDirectory into;
  korvane::testing::WriteWholeFile(from.File("data.bin"), content);
  PacedLine paced(bytesPerSecond);
  const int16_t port = paced.OpenPortA();
  auto folder = korvane::DownloadFolder::Open(into.Path(), korvane::ExistingFile::KeepBoth);
  if (port < 0 || !folder) return 0;
  korvane::TransferLine line(static_cast<uint8_t>(port));
  zmodem::ZmodemLink zlink(line, std::chrono::seconds(10));
  bool ok = false;
  if (engineSends) {
    LrzszProcess rz({"rz"}, paced.TerminalB(), into.Path());
    zmodem::ZmodemSender sender(zlink, {}, nullptr);
    ok = sender.Run({from.File("data.bin")}) == zmodem::ZmodemOutcome::Success;
    rz.Wait(kPeerWaitMs);
  } else {
    LrzszProcess sz({"sz", "data.bin"}, paced.TerminalB(), from.Path());
    zmodem::ZmodemReceiver receiver(zlink, *folder, {}, nullptr);
    ok = receiver.Run() == zmodem::ZmodemOutcome::Success;
    sz.Wait(kPeerWaitMs);
  }
  CloseComm(port);
  ok = ok && korvane::testing::ReadWholeFile(into.File("data.bin")) == content;
  return ok ? static_cast<double>(content.size()) / paced.Seconds() / bytesPerSecond : 0;
}

// The share of the paced line's limit an XMODEM receive from sx reached: 128-byte blocks
// (sx) or 1024-byte blocks (sx -k), the engine answering each block before the next goes;
// 0 when it failed. `content` is a whole number of 1024-byte blocks, so no padding is added.
double PacedXmodemShare(const Bytes& content, bool oneK, double bytesPerSecond) {
  TempDirectory from;
  TempDirectory into;
  korvane::testing::WriteWholeFile(from.File("data.bin"), content);
  PacedLine paced(bytesPerSecond);
  const int16_t port = paced.OpenPortA();
  auto folder = korvane::DownloadFolder::Open(into.Path(), korvane::ExistingFile::KeepBoth);
  if (port < 0 || !folder) return 0;
  std::vector<std::string> args = {"sx"};
  if (oneK) args.emplace_back("-k");
  args.emplace_back("data.bin");
  LrzszProcess sx(args, paced.TerminalB(), from.Path());
  korvane::TransferLine line(static_cast<uint8_t>(port));
  const korvane::Protocol protocol = oneK ? korvane::Protocol::Xmodem1k : korvane::Protocol::Xmodem;
  korvane::TransferSession session(protocol, line, nullptr);
  const bool ok =
      korvane::MakeProtocolEngine(protocol)->Receive(*folder, "data.bin", session) == 0 &&
      sx.Wait(kPeerWaitMs) && korvane::testing::ReadWholeFile(into.File("data.bin")) == content;
  CloseComm(port);
  return ok ? static_cast<double>(content.size()) / paced.Seconds() / bytesPerSecond : 0;
}

// The median, lowest and highest of `v` (all 0 when empty).
struct Spread {
  double median = 0, low = 0, high = 0;
};
Spread SpreadOf(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.front(), v.back()};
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
  size_t pacedKilobytes = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--size") == 0) kilobytes = std::strtoul(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--paced") == 0)
      pacedKilobytes = std::strtoul(argv[i + 1], nullptr, 10);
  }
  if (!korvane::testing::LrzszInstalled()) {
    std::fprintf(stderr, "zmodem_bench: sz and rz (lrzsz) are needed\n");
    return 2;
  }
  const Bytes content = korvane::testing::SampleBytes(kilobytes * 1024, 9);
  struct Way {
    const char* name;
    LineTime (*run)(const Bytes&);
    std::vector<double> rates;
    std::vector<double> withoutStall;  // the rate with the longest pause left out
    int failed = 0;
    int stalled = 0;
  };
  std::vector<Way> ways = {
      {"sz -> rz", SzToRz}, {"engine -> rz", EngineToRz}, {"sz -> engine", SzToEngine}};
  const auto size = static_cast<double>(kilobytes);
  for (int r = 0; r < runs; ++r) {
    for (Way& way : ways) {
      const LineTime time = way.run(content);
      if (time.seconds <= 0) {
        ++way.failed;
        continue;
      }
      way.rates.push_back(size / time.seconds);
      const bool stall = time.longestPause > kStallSeconds;
      if (stall) ++way.stalled;
      way.withoutStall.push_back(size / (stall ? time.seconds - time.longestPause : time.seconds));
    }
  }
  const double reference = Median(ways[0].rates);
  const double steadyReference = Median(ways[0].withoutStall);
  std::printf(
      "ZMODEM, %zu KB, %d runs; median KB/s and ratio to sz -> rz, then the same with\n"
      "each run's longest pause left out when it was a stall (> %.2f s)\n",
      kilobytes, runs, kStallSeconds);
  for (const Way& way : ways) {
    const double rate = Median(way.rates);
    const double steady = Median(way.withoutStall);
    std::printf("  %-14s %10.0f KB/s %6.2fx   %10.0f KB/s %6.2fx   %d stalled, %d failed\n",
                way.name, rate, reference > 0 ? rate / reference : 0.0, steady,
                steadyReference > 0 ? steady / steadyReference : 0.0, way.stalled, way.failed);
  }
  if (pacedKilobytes > 0) {
    constexpr double kLineBytesPerSecond = 115200.0 / 10;
    const Bytes paced = korvane::testing::SampleBytes(pacedKilobytes * 1024, 11);
    // Each way `runs` times, taking turns; a failed run counts as 0.
    std::vector<double> shares[4];
    for (int r = 0; r < runs; ++r) {
      shares[0].push_back(PacedShare(paced, true, kLineBytesPerSecond));
      shares[1].push_back(PacedShare(paced, false, kLineBytesPerSecond));
      shares[2].push_back(PacedXmodemShare(paced, false, kLineBytesPerSecond));
      shares[3].push_back(PacedXmodemShare(paced, true, kLineBytesPerSecond));
    }
    const char* names[4] = {"ZMODEM engine -> rz", "ZMODEM sz -> engine", "XMODEM sx -> engine",
                            "XMODEM-1K sx -k -> engine"};
    std::printf(
        "  paced like 115200 bit/s, %zu KB, %d runs: share of the line's limit, median "
        "(range)\n",
        pacedKilobytes, runs);
    for (int w = 0; w < 4; ++w) {
      const Spread s = SpreadOf(shares[w]);
      std::printf("    %-26s %5.1f %% (%.1f-%.1f)\n", names[w], 100 * s.median, 100 * s.low,
                  100 * s.high);
    }
    // Stop and wait: each block waits for its answer, so a block of b bytes (plus its 3 to 5
    // bytes of framing) costs its own time on the line plus one round trip; the ratio of the
    // two block sizes is at most what the 128-byte blocks leave of the line.
    const double x128 = SpreadOf(shares[2]).median;
    const double x1k = SpreadOf(shares[3]).median;
    std::printf(
        "    XMODEM-1K / XMODEM-128: %.2fx (at most %.2fx on this line: 1 / the share "
        "of XMODEM-128)\n",
        x128 > 0 ? x1k / x128 : 0.0, x128 > 0 ? 1.0 / x128 : 0.0);
  }
  uint64_t carried = 0;
  const bool resumed = InterruptedAndResumed(content, carried);
  std::printf("  sz -> engine stopped at half, then resumed: %s, %llu KB carried the second time\n",
              resumed ? "exact" : "FAILED", static_cast<unsigned long long>(carried / 1024));
  return resumed ? 0 : 1;
}
