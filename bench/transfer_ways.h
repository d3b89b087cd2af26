// The ways a file crosses a pseudo-terminal line in the transfer benchmarks: lrzsz to lrzsz
// (the reference), the library to and from lrzsz, the library to itself, and the bare line
// ping-pong that bounds them all. Each way runs once per call on a fresh line and reports the
// time on the line and the CPU time of each side; the benchmarks' mains repeat and print them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "transfer/paketo.h"
#include "transfer/sample_files.h"

namespace korvane::bench {

using korvane::testing::Bytes;

struct Run {
  double seconds = 0;       // on the line: from its first byte to its last
  double engineCpu = 0;     // seconds, the threads that ran TRANSFER (or the ping-pong's ends)
  double libraryCpu = 0;    // seconds, the process less the relay
  double peerCpu = 0;       // seconds, lrzsz processes
  double longestPause = 0;  // seconds, the longest time the line carried nothing
  bool ok = false;
};

// A pause on the line this long means a lost block or answer and a time-out: rx -c clears its
// input after each ACK, and a block that arrives before it does is lost to it.
constexpr double kStallSeconds = 0.25;

// The library's side of a way: the progress callback TRANSFER gets (null: none).
struct LibrarySide {
  TransferCallback callback = nullptr;
};

Run SxToRx(const Bytes& content, const LibrarySide& side);
Run LibraryToRx(const Bytes& content, const LibrarySide& side);
Run SxToLibrary(const Bytes& content, const LibrarySide& side);
Run LibraryToLibrary(const Bytes& content, const LibrarySide& side);
// XMODEM-1K: sx -k -> rx as its reference, and the library's PAKETO_SEND(PAKETO_XMODEM_1K)
// to rx (the side's callback is not used: the entry point reports in its own form).
Run Sx1kToRx(const Bytes& content, const LibrarySide& side);
Run Library1kToRx(const Bytes& content, const LibrarySide& side);
// sx -k to the library's receive, which takes the 1024-byte blocks as they come.
Run Sx1kToLibrary(const Bytes& content, const LibrarySide& side);
// As many ping-pong round trips as the content has blocks (see line_ping_pong.h).
Run LineCeiling(const Bytes& content, const LibrarySide& side);

struct Way {
  const char* name;
  Run (*run)(const Bytes&, const LibrarySide&);
};

// The figures of one way over its runs.
struct Figures {
  std::vector<double> rates;        // KB/s of each good run
  std::vector<double> steadyRates;  // KB/s of the good runs without a stall
  std::vector<double> engineMsPerMb, processMsPerMb, peerMsPerMb;
  int failed = 0;
  int stalled = 0;

  void Add(const Run& run, size_t kilobytes);
  double MedianRate() const;
  double SteadyRate() const;
  double BestRate() const;
};

double Median(std::vector<double> v);

// The "N stalled, N failed" note of a row, empty when no run stalled or failed.
std::string FailureNote(const Figures& f);

}  // namespace korvane::bench
