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
  double seconds = 0;     // on the line: from its first byte to its last
  double engineCpu = 0;   // seconds, the threads that ran TRANSFER (or the ping-pong's ends)
  double libraryCpu = 0;  // seconds, the process less the relay
  double peerCpu = 0;     // seconds, lrzsz processes
  bool ok = false;
};

// The library's side of a way: the progress callback TRANSFER gets (null: none).
struct LibrarySide {
  TransferCallback callback = nullptr;
};

Run SxToRx(const Bytes& content, const LibrarySide& side);
Run LibraryToRx(const Bytes& content, const LibrarySide& side);
Run SxToLibrary(const Bytes& content, const LibrarySide& side);
Run LibraryToLibrary(const Bytes& content, const LibrarySide& side);
// As many ping-pong round trips as the content has blocks (see line_ping_pong.h).
Run LineCeiling(const Bytes& content, const LibrarySide& side);

struct Way {
  const char* name;
  Run (*run)(const Bytes&, const LibrarySide&);
};

// The figures of one way over its runs.
struct Figures {
  std::vector<double> rates;  // KB/s of each good run
  std::vector<double> engineMsPerMb, processMsPerMb, peerMsPerMb;
  int failed = 0;

  void Add(const Run& run, size_t kilobytes);
  double MedianRate() const;
  double BestRate() const;
};

double Median(std::vector<double> v);

// The "N failed" note of a row, empty when none failed.
std::string FailureNote(const Figures& f);

}  // namespace korvane::bench
