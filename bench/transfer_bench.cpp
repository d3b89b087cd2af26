// Throughput of the transfer library over a pseudo-terminal line, against lrzsz and against
// itself, with sx -> rx over the same line as the reference. Prints the rate of each way, its
// ratio to sx -> rx, and the CPU time per MB on the library's side and on lrzsz's side.
//
//   transfer_bench [--size KB] [--runs N] [--only WAY]   (WAY: 0 sx->rx ... 3 library->library)
//
// The rate is taken on the line: from the first byte (the receiver's start request) to the
// last, so the start-up time of the lrzsz programs does not count. The library's CPU time is
// the process's less the relay thread that plays the line.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "platform/comm.h"
#include "transfer/line_link.h"
#include "transfer/line_session.h"
#include "transfer/lrzsz.h"
#include "transfer/paketo.h"
#include "support/temp_directory.h"
#include "transfer/sample_files.h"

namespace {

using korvane::testing::Bytes;
using korvane::testing::LineLink;
using korvane::testing::LineSession;
using korvane::testing::LrzszProcess;
using korvane::testing::TempDirectory;

struct Run {
  double seconds = 0;       // on the line
  double engineCpu = 0;     // seconds, the threads that ran TRANSFER
  double libraryCpu = 0;    // seconds, the process less the relay
  double peerCpu = 0;       // seconds, lrzsz processes
  bool ok = false;
};

double CpuSeconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Measures one way: `body` moves the file over `link` and says whether it arrived whole.
Run Measure(LineLink& link, const std::function<bool(double&)>& body) {
  double self0 = CpuSeconds(RUSAGE_SELF), children0 = CpuSeconds(RUSAGE_CHILDREN);
  int64_t relay0 = link.RelayCpuNanos();
  Run run;
  run.ok = body(run.engineCpu);
  run.libraryCpu = CpuSeconds(RUSAGE_SELF) - self0 -
                   static_cast<double>(link.RelayCpuNanos() - relay0) / 1e9;
  run.peerCpu = CpuSeconds(RUSAGE_CHILDREN) - children0;
  run.seconds = static_cast<double>(link.LastByteNanos() - link.FirstByteNanos()) / 1e9;
  return run;
}

bool SamePadded(const Bytes& received, const Bytes& content) {
  return received.size() >= content.size() &&
         std::equal(content.begin(), content.end(), received.begin());
}

Run LibraryToRx(const Bytes& content) {
  TempDirectory folder;
  std::string source = folder.File("source.bin");
  korvane::testing::WriteWholeFile(source, content);
  LineSession session;
  if (!session.Ready()) return {};
  return Measure(session.link(), [&](double& engine) {
    auto out = session.Send(source, {"rx", "-c", "in.bin"}, folder.Path());
    engine = out.engineCpu;
    return out.peerExit == 0 &&
           SamePadded(korvane::testing::ReadWholeFile(folder.File("in.bin")), content);
  });
}

Run SxToLibrary(const Bytes& content) {
  TempDirectory folder;
  korvane::testing::WriteWholeFile(folder.File("out.bin"), content);
  LineSession session;
  if (!session.Ready()) return {};
  std::string target = folder.File("received.bin");
  return Measure(session.link(), [&](double& engine) {
    auto out = session.Receive(target, {"sx", "out.bin"}, folder.Path());
    engine = out.engineCpu;
    return out.result == 0 && korvane::testing::ReadWholeFile(target) == content;
  });
}

Run LibraryToLibrary(const Bytes& content) {
  TempDirectory folder;
  std::string source = folder.File("source.bin"), target = folder.File("target.bin");
  korvane::testing::WriteWholeFile(source, content);
  LineLink link;
  int16_t a = link.OpenPort(LineLink::A), b = link.OpenPort(LineLink::B);
  if (a < 0 || b < 0) return {};
  Run run = Measure(link, [&](double& engine) {
    double receiverCpu = 0;
    auto received = std::async(std::launch::async, [&] {
      double cpu = korvane::testing::ThreadCpuSeconds();
      int16_t r = TRANSFER(target.c_str(), static_cast<uint8_t>(b), 0, 0, nullptr);
      receiverCpu = korvane::testing::ThreadCpuSeconds() - cpu;
      return r;
    });
    double cpu = korvane::testing::ThreadCpuSeconds();
    int16_t sent = TRANSFER(source.c_str(), static_cast<uint8_t>(a), 1, 0, nullptr);
    engine = korvane::testing::ThreadCpuSeconds() - cpu;
    int16_t got = received.get();
    engine += receiverCpu;
    return sent == 0 && got == 0 &&
           korvane::testing::ReadWholeFile(target) == content;
  });
  CloseComm(a);
  CloseComm(b);
  return run;
}

Run SxToRx(const Bytes& content) {
  TempDirectory folder;
  std::filesystem::create_directory(folder.File("rx"));
  korvane::testing::WriteWholeFile(folder.File("out.bin"), content);
  LineLink link;
  return Measure(link, [&](double&) {
    LrzszProcess sx({"sx", "out.bin"}, link.Terminal(LineLink::B), folder.Path());
    sx.WaitForLog("receive command now", 5000);
    LrzszProcess rx({"rx", "-c", "in.bin"}, link.Terminal(LineLink::A),
                    folder.File("rx"));
    bool ended = rx.Wait(120000);
    if (!sx.Wait(1000)) sx.Kill();
    return ended && rx.ExitCode() == 0 &&
           SamePadded(korvane::testing::ReadWholeFile(folder.File("rx/in.bin")), content);
  });
}

struct Way {
  const char* name;
  Run (*run)(const Bytes&);
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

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
  double megabytes = static_cast<double>(content.size()) / (1024.0 * 1024.0);
  const Way ways[] = {{"sx -> rx", SxToRx},
                      {"library -> rx", LibraryToRx},
                      {"sx -> library", SxToLibrary},
                      {"library -> library", LibraryToLibrary}};
  std::printf("%zu KB over a pseudo-terminal line, %d runs each: median and best rate, the\n"
              "ratios to sx -> rx, median CPU time per MB: of the engine (the threads that ran\n"
              "TRANSFER), of the library's process (engine and comm driver, less the relay that\n"
              "plays the line, with the bench's own waiting) and of the lrzsz programs\n\n",
              kilobytes, runs);
  std::printf("%-20s %9s %6s %9s %6s %10s %11s %10s %s\n", "way", "KB/s", "ratio", "best KB/s",
              "ratio", "engine ms", "process ms", "lrzsz ms", "");
  double reference = 0, bestReference = 0;
  int failures = 0;
  for (const Way& way : ways) {
    // The reference always runs, so every ratio has its base.
    if (only >= 0 && &way != &ways[0] && &way != &ways[only]) continue;
    std::vector<double> rates, engineCpu, libraryCpu, peerCpu;
    int bad = 0;
    for (int r = 0; r < runs; ++r) {
      Run run = way.run(content);
      if (!run.ok || run.seconds <= 0) {
        ++bad;
        continue;
      }
      rates.push_back(static_cast<double>(kilobytes) / run.seconds);
      engineCpu.push_back(run.engineCpu * 1000 / megabytes);
      libraryCpu.push_back(run.libraryCpu * 1000 / megabytes);
      peerCpu.push_back(run.peerCpu * 1000 / megabytes);
    }
    double rate = Median(rates);
    double best = rates.empty() ? 0 : *std::max_element(rates.begin(), rates.end());
    if (reference == 0) reference = rate;
    if (bestReference == 0) bestReference = best;
    failures += bad;
    std::printf("%-20s %9.1f %6.2f %9.1f %6.2f %10.1f %11.1f %10.1f %s\n", way.name, rate,
                reference > 0 ? rate / reference : 0.0, best,
                bestReference > 0 ? best / bestReference : 0.0, Median(engineCpu),
                Median(libraryCpu), Median(peerCpu),
                bad ? (std::to_string(bad) + " failed").c_str() : "");
  }
  return failures ? 1 : 0;
}
