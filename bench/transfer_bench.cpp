// Throughput of the transfer library over a pseudo-terminal line, against lrzsz and against
// itself, with sx -> rx over the same line as the reference and the bare line's ping-pong as
// the bound. Prints the rate of each way, its ratio to sx -> rx, and the CPU time per MB on
// the library's side and on lrzsz's side.
//
//   transfer_bench [--size KB] [--runs N] [--only WAY]
//     WAY: 0 sx->rx, 1 library->rx, 2 sx->library, 3 library->library, 4 line ceiling
//
// The runs of the ways take turns (one run of each way, then the next round), so a change in
// the machine's load meets all of them alike. The rate is taken on the line: from the first
// byte (the receiver's start request) to the last, so the start-up time of the lrzsz programs
// does not count. The library's CPU time is the process's less the relay thread that plays
// the line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "transfer/lrzsz.h"
#include "transfer_ways.h"

namespace {

using namespace korvane::bench;

}  // namespace

int main(int argc, char** argv) {
  size_t kilobytes = 300;
  int runs = 5;
  int only = -1;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--size") == 0) kilobytes = std::strtoul(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--only") == 0) only = std::atoi(argv[i + 1]);
  }
  if (!korvane::testing::LrzszInstalled()) {
    std::fprintf(stderr, "transfer_bench: sx and rx (lrzsz) are needed\n");
    return 2;
  }
  Bytes content = korvane::testing::SampleBytes(kilobytes * 1024, 5);
  const std::vector<Way> all = {{"sx -> rx", SxToRx},
                                {"library -> rx", LibraryToRx},
                                {"sx -> library", SxToLibrary},
                                {"library -> library", LibraryToLibrary},
                                {"line ceiling", LineCeiling}};
  // The reference always runs, so every ratio has its base.
  std::vector<Way> ways;
  for (size_t w = 0; w < all.size(); ++w)
    if (only < 0 || w == 0 || static_cast<int>(w) == only) ways.push_back(all[w]);

  std::printf(
      "%zu KB over a pseudo-terminal line, %d runs each, the ways taking turns. Rates in\n"
      "KB/s, each with its ratio to sx -> rx: the median of all runs, the median of the\n"
      "steady runs (those without a stall: a pause of %.2f s or more on the line, a block\n"
      "or an answer lost and timed out) and the best run. Median CPU time in ms per MB:\n"
      "of the engine (the threads that ran TRANSFER; for the line ceiling its two ends),\n"
      "of the library's process (engine and comm driver, less the relay that plays the\n"
      "line, with the bench's own waiting) and of the lrzsz programs\n\n",
      kilobytes, runs, kStallSeconds);
  std::vector<Figures> figures(ways.size());
  const LibrarySide plain;
  for (int r = 0; r < runs; ++r)
    for (size_t w = 0; w < ways.size(); ++w) figures[w].Add(ways[w].run(content, plain), kilobytes);

  std::printf("%-18s %7s %5s %7s %5s %7s %5s %8s %8s %8s %s\n", "way", "KB/s", "ratio", "steady",
              "ratio", "best", "ratio", "engine", "process", "lrzsz", "");
  const Figures& base = figures[0];
  auto ratio = [](double value, double reference) {
    return reference > 0 ? value / reference : 0.0;
  };
  int failures = 0;
  for (size_t w = 0; w < ways.size(); ++w) {
    const Figures& f = figures[w];
    failures += f.failed;
    std::printf("%-18s %7.1f %5.2f %7.1f %5.2f %7.1f %5.2f %8.1f %8.1f %8.1f %s\n", ways[w].name,
                f.MedianRate(), ratio(f.MedianRate(), base.MedianRate()), f.SteadyRate(),
                ratio(f.SteadyRate(), base.SteadyRate()), f.BestRate(),
                ratio(f.BestRate(), base.BestRate()), Median(f.engineMsPerMb),
                Median(f.processMsPerMb), Median(f.peerMsPerMb), FailureNote(f).c_str());
  }
  return failures ? 1 : 0;
}
