// Throughput of the transfer library over a pseudo-terminal line, against lrzsz and against
// itself, with sx -> rx over the same line as the reference and the bare line's ping-pong as
// the bound. Prints the rate of each way, its ratio to sx -> rx, and the CPU time per MB on
// the library's side and on lrzsz's side.
//
//   transfer_bench [--size KB] [--runs N] [--only WAY] [--with-purge] [--help]
//     WAY: 0 sx->rx, 1 library->rx, 2 sx->library, 3 library->library, 4 line ceiling,
//          5 sx -k->rx (XMODEM-1K), 6 library 1K->rx, 7 sx -k->library (their ratios are to
//          way 5)
//
// The runs of the ways take turns (one run of each way, then the next round), so a change in
// the machine's load meets all of them alike. The rate is taken on the line: from the first
// byte (the receiver's start request) to the last, so the start-up time of the lrzsz programs
// does not count. The library's CPU time is the process's less the relay thread that plays
// the line.
//
// lrzsz runs with its input purge taken out (no_purge_shim.c, preloaded with LD_PRELOAD into
// sx and rx): rx flushes its input right after each ACK, and on a pseudo-terminal a quick
// sender's next block is often there already and is thrown away, so rx waits for a time-out.
// The shim makes tcflush(TCIFLUSH), the TCFLSH ioctl on the input and tcsetattr(TCSAFLUSH)
// drop nothing, and an output flush wait for the output instead (tcdrain), for both programs
// alike. --with-purge runs lrzsz as it is.
//
// Beside the rates it prints the stop-and-wait limit of the line: the round trip of a one-byte
// ping-pong, and what a 128-byte block per round trip would give with no time spent anywhere
// else.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "line_ping_pong.h"
#include "transfer/line_link.h"
#include "transfer/lrzsz.h"
#include "transfer_ways.h"

namespace {

using namespace korvane::bench;

// Round trips of the one-byte ping-pong that measure the line's stop-and-wait limit.
constexpr size_t kRoundTrips = 2000;

void Usage(const char* self) {
  std::printf(
      "usage: %s [--size KB] [--runs N] [--only WAY] [--with-purge]\n"
      "  WAY: 0 sx->rx, 1 library->rx, 2 sx->library, 3 library->library, 4 line ceiling,\n"
      "       5 sx -k->rx (XMODEM-1K), 6 library 1K->rx, 7 sx -k->library (their ratios are to\n"
      "       way 5)\n"
      "  lrzsz runs with its input purge neutralised by an LD_PRELOAD shim (%s):\n"
      "  tcflush(TCIFLUSH), ioctl(TCFLSH, TCIFLUSH) and tcsetattr(TCSAFLUSH) drop no input,\n"
      "  output flushes become tcdrain; rx's flush after each ACK would otherwise throw away a\n"
      "  block that is already on the line. --with-purge runs lrzsz unchanged.\n",
      self, KORVANE_NO_PURGE_SHIM);
}

}  // namespace

int main(int argc, char** argv) {
  size_t kilobytes = 300;
  int runs = 5;
  int only = -1;
  bool purge = false;
  for (int i = 1; i < argc; ++i) {
    const bool value = i + 1 < argc;
    if (std::strcmp(argv[i], "--size") == 0 && value) {
      kilobytes = std::strtoul(argv[++i], nullptr, 10);
    } else if (std::strcmp(argv[i], "--runs") == 0 && value) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--only") == 0 && value) {
      only = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--with-purge") == 0) {
      purge = true;
    } else {
      Usage(argv[0]);
      return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
    }
  }
  if (!korvane::testing::LrzszInstalled()) {
    std::fprintf(stderr, "transfer_bench: sx and rx (lrzsz) are needed\n");
    return 2;
  }
  // The lrzsz programs this process starts inherit the preload.
  if (!purge) {
    if (access(KORVANE_NO_PURGE_SHIM, R_OK) != 0) {
      std::fprintf(stderr, "transfer_bench: the shim %s is missing\n", KORVANE_NO_PURGE_SHIM);
      return 2;
    }
    setenv("LD_PRELOAD", KORVANE_NO_PURGE_SHIM, 1);
  }
  Bytes content = korvane::testing::SampleBytes(kilobytes * 1024, 5);
  const std::vector<Way> all = {{"sx -> rx", SxToRx},
                                {"library -> rx", LibraryToRx},
                                {"sx -> library", SxToLibrary},
                                {"library -> library", LibraryToLibrary},
                                {"line ceiling", LineCeiling},
                                {"sx -k -> rx", Sx1kToRx},
                                {"library 1K -> rx", Library1kToRx},
                                {"sx -k -> library", Sx1kToLibrary}};
  // The way of the XMODEM-1K rows' ratios.
  constexpr size_t kOneKReference = 5;
  // The references always run, so every ratio has its base.
  std::vector<Way> ways;
  std::vector<size_t> baseOf;  // for each way, the row its ratio is to
  size_t oneKBase = 0;
  for (size_t w = 0; w < all.size(); ++w) {
    const bool wanted = only < 0 || w == 0 || static_cast<int>(w) == only ||
                        (w == kOneKReference && only > static_cast<int>(kOneKReference));
    if (!wanted) continue;
    if (w == kOneKReference) oneKBase = ways.size();
    baseOf.push_back(w >= kOneKReference ? oneKBase : 0);
    ways.push_back(all[w]);
  }

  std::printf(
      "%zu KB over a pseudo-terminal line, %d runs each, the ways taking turns. Rates in\n"
      "KB/s, each with its ratio to sx -> rx: the median of all runs, the median of the\n"
      "steady runs (those without a stall: a pause of %.2f s or more on the line, a block\n"
      "or an answer lost and timed out) and the best run. Median CPU time in ms per MB:\n"
      "of the engine (the threads that ran TRANSFER; for the line ceiling its two ends),\n"
      "of the library's process (engine and comm driver, less the relay that plays the\n"
      "line, with the bench's own waiting) and of the lrzsz programs\n\n",
      kilobytes, runs, kStallSeconds);
  std::printf("lrzsz: %s\n", purge ? "as it is (its input purge after each ACK included)"
                                   : "input purge neutralised (LD_PRELOAD shim, see --help)");
  std::printf(
      "(rx waits a second after the EOT before its last ACK: every run into rx shows a stall,\n"
      "and that second counts on the line for both ways into rx alike)\n\n");
  std::vector<double> roundTrips;
  for (int r = 0; r < runs; ++r) {
    korvane::testing::LineLink link;
    const PingPongResult trip = LinePingPong(link, kRoundTrips, 1);
    if (trip.ok) roundTrips.push_back(trip.seconds / kRoundTrips * 1e6);
  }
  if (!roundTrips.empty()) {
    const double rtt = Median(roundTrips);
    std::printf(
        "stop-and-wait limit of the line: one-byte round trip %.1f us (median of %zu, range "
        "%.1f-%.1f);\n  one 128-byte block per round trip and nothing else: %.0f KB/s\n\n",
        rtt, roundTrips.size(), *std::min_element(roundTrips.begin(), roundTrips.end()),
        *std::max_element(roundTrips.begin(), roundTrips.end()), 128.0 / 1024.0 / (rtt / 1e6));
  }
  std::vector<Figures> figures(ways.size());
  const LibrarySide plain;
  for (int r = 0; r < runs; ++r)
    for (size_t w = 0; w < ways.size(); ++w) figures[w].Add(ways[w].run(content, plain), kilobytes);

  std::printf("%-18s %7s %5s %13s %7s %5s %7s %5s %8s %8s %8s %s\n", "way", "KB/s", "ratio",
              "range", "steady", "ratio", "best", "ratio", "engine", "process", "lrzsz", "");
  auto ratio = [](double value, double reference) {
    return reference > 0 ? value / reference : 0.0;
  };
  int failures = 0;
  for (size_t w = 0; w < ways.size(); ++w) {
    const Figures& f = figures[w];
    const Figures& base = figures[baseOf[w]];
    failures += f.failed;
    char range[32] = "-";
    if (!f.rates.empty()) {
      std::snprintf(range, sizeof range, "%.0f-%.0f",
                    *std::min_element(f.rates.begin(), f.rates.end()), f.BestRate());
    }
    std::printf("%-18s %7.1f %5.2f %13s %7.1f %5.2f %7.1f %5.2f %8.1f %8.1f %8.1f %s\n",
                ways[w].name, f.MedianRate(), ratio(f.MedianRate(), base.MedianRate()), range,
                f.SteadyRate(), ratio(f.SteadyRate(), base.SteadyRate()), f.BestRate(),
                ratio(f.BestRate(), base.BestRate()), Median(f.engineMsPerMb),
                Median(f.processMsPerMb), Median(f.peerMsPerMb), FailureNote(f).c_str());
  }
  return failures ? 1 : 0;
}
