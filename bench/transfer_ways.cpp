/*
 * Moves one file across a pseudo-terminal line per call and measures what that cost. A way sets up
 * its own temporary folder and line, then hands Measure a body that does the transfer and checks
 * the result; Measure reads the CPU counters around the body and takes the times from the line
 * itself. The Run that comes back goes to Figures::Add, which turns it into rates and CPU time per
 * megabyte for the medians. A way that cannot open its ports returns a default Run, whose ok is
 * false, so it counts as a failed run.
 */
#include "transfer_ways.h"

#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <future>

#include "line_ping_pong.h"
#include "platform/comm.h"
#include "support/temp_directory.h"
#include "transfer/line_link.h"
#include "transfer/line_session.h"
#include "transfer/lrzsz.h"

namespace korvane::bench {
namespace {

using korvane::testing::LineLink;
using korvane::testing::LineSession;
using korvane::testing::LrzszProcess;
using korvane::testing::TempDirectory;

constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;

// User plus system time, for RUSAGE_SELF or RUSAGE_CHILDREN. The latter covers only children that
// have ended and been waited for.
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
  // The body also reads back and compares the file, so that work counts in libraryCpu but not in
  // seconds, which comes from the bytes on the line.
  run.ok = body(run.engineCpu);
  // The relay is a thread of this process, so RUSAGE_SELF includes it: 0.50 s of process time with
  // 200000000 ns of relay time leaves 0.30 s.
  run.libraryCpu =
      CpuSeconds(RUSAGE_SELF) - self0 - static_cast<double>(link.RelayCpuNanos() - relay0) / 1e9;
  run.peerCpu = CpuSeconds(RUSAGE_CHILDREN) - children0;
  run.seconds = static_cast<double>(link.LastByteNanos() - link.FirstByteNanos()) / 1e9;
  run.longestPause = static_cast<double>(link.LongestPauseNanos()) / 1e9;
  return run;
}

// XMODEM fills up its last block, so 300 bytes sent in 128-byte blocks can arrive as 384; only the
// first 300 are compared. The size test must come first, or std::equal would read past the end of
// a short file.
bool SamePadded(const Bytes& received, const Bytes& content) {
  return received.size() >= content.size() &&
         std::equal(content.begin(), content.end(), received.begin());
}

}  // namespace

Run LibraryToRx(const Bytes& content, const LibrarySide& side) {
  // Declared before the session, so it is destroyed after it and the folder outlives the peer's
  // work in it.
  TempDirectory folder;
  std::string source = folder.File("source.bin");
  korvane::testing::WriteWholeFile(source, content);
  LineSession session;
  if (!session.Ready()) return {};
  return Measure(session.link(), [&](double& engine) {
    auto out = session.Send(source, {"rx", "-c", "in.bin"}, folder.Path(), side.callback);
    engine = out.engineCpu;
    return out.peerExit == 0 &&
           SamePadded(korvane::testing::ReadWholeFile(folder.File("in.bin")), content);
  });
}

Run Library1kToRx(const Bytes& content, const LibrarySide&) {
  TempDirectory folder;
  std::string source = folder.File("source.bin");
  korvane::testing::WriteWholeFile(source, content);
  LineSession session;
  if (!session.Ready()) return {};
  return Measure(session.link(), [&](double& engine) {
    const char* files[] = {source.c_str()};
    auto out = session.SendWith(
        [&](uint8_t port) { return PAKETO_SEND(PAKETO_XMODEM_1K, files, 1, port, nullptr); },
        {"rx", "-c", "in.bin"}, folder.Path());
    engine = out.engineCpu;
    return out.result == 0 && out.peerExit == 0 &&
           SamePadded(korvane::testing::ReadWholeFile(folder.File("in.bin")), content);
  });
}

namespace {

// sx, run as `sx` gives it (its name first, out.bin last), into the library's receive.
Run SxIntoLibrary(const Bytes& content, const LibrarySide& side,
                  const std::vector<std::string>& sx) {
  TempDirectory folder;
  korvane::testing::WriteWholeFile(folder.File("out.bin"), content);
  LineSession session;
  if (!session.Ready()) return {};
  std::string target = folder.File("received.bin");
  return Measure(session.link(), [&](double& engine) {
    auto out = session.Receive(target, sx, folder.Path(), side.callback);
    engine = out.engineCpu;
    // An exact comparison, unlike the ways into rx: padding left in the received file fails the
    // run.
    return out.result == 0 && korvane::testing::ReadWholeFile(target) == content;
  });
}

}  // namespace

Run SxToLibrary(const Bytes& content, const LibrarySide& side) {
  return SxIntoLibrary(content, side, {"sx", "out.bin"});
}

Run Sx1kToLibrary(const Bytes& content, const LibrarySide& side) {
  return SxIntoLibrary(content, side, {"sx", "-k", "out.bin"});
}

Run LibraryToLibrary(const Bytes& content, const LibrarySide& side) {
  TempDirectory folder;
  std::string source = folder.File("source.bin"), target = folder.File("target.bin");
  korvane::testing::WriteWholeFile(source, content);
  LineLink link;
  int16_t a = link.OpenPort(LineLink::A), b = link.OpenPort(LineLink::B);
  if (a < 0 || b < 0) return {};
  Run run = Measure(link, [&](double& engine) {
    double receiverCpu = 0;
    // The receiver needs a thread of its own while this one sends. With a deferred launch it would
    // start only at get(), after the send had returned.
    auto received = std::async(std::launch::async, [&] {
      double cpu = korvane::testing::ThreadCpuSeconds();
      int16_t r = TRANSFER(target.c_str(), static_cast<uint8_t>(b), 0, 0, side.callback);
      receiverCpu = korvane::testing::ThreadCpuSeconds() - cpu;
      return r;
    });
    double cpu = korvane::testing::ThreadCpuSeconds();
    int16_t sent = TRANSFER(source.c_str(), static_cast<uint8_t>(a), 1, 0, side.callback);
    engine = korvane::testing::ThreadCpuSeconds() - cpu;
    // get() has to come before receiverCpu is read: it waits for the receiver's thread, which
    // writes that variable.
    int16_t got = received.get();
    engine += receiverCpu;
    return sent == 0 && got == 0 && korvane::testing::ReadWholeFile(target) == content;
  });
  CloseComm(a);
  CloseComm(b);
  return run;
}

Run SxToRx(const Bytes& content, const LibrarySide&) {
  TempDirectory folder;
  std::filesystem::create_directory(folder.File("rx"));
  korvane::testing::WriteWholeFile(folder.File("out.bin"), content);
  LineLink link;
  return Measure(link, [&](double&) {
    LrzszProcess sx({"sx", "out.bin"}, link.Terminal(LineLink::B), folder.Path());
    // sx is up before rx starts, because rx's start request is the first byte on the line and the
    // time sx took to start would otherwise count in the rate.
    sx.WaitForLog("receive command now", 5000);
    LrzszProcess rx({"rx", "-c", "in.bin"}, link.Terminal(LineLink::A), folder.File("rx"));
    bool ended = rx.Wait(120000);
    // Success rests on rx and its file; an sx that lingers is killed so that it does not hold up
    // the next run.
    if (!sx.Wait(1000)) sx.Kill();
    return ended && rx.ExitCode() == 0 &&
           SamePadded(korvane::testing::ReadWholeFile(folder.File("rx/in.bin")), content);
  });
}

Run Sx1kToRx(const Bytes& content, const LibrarySide&) {
  TempDirectory folder;
  std::filesystem::create_directory(folder.File("rx"));
  korvane::testing::WriteWholeFile(folder.File("out.bin"), content);
  LineLink link;
  return Measure(link, [&](double&) {
    LrzszProcess sx({"sx", "-k", "out.bin"}, link.Terminal(LineLink::B), folder.Path());
    sx.WaitForLog("receive command now", 5000);
    LrzszProcess rx({"rx", "-c", "in.bin"}, link.Terminal(LineLink::A), folder.File("rx"));
    bool ended = rx.Wait(120000);
    if (!sx.Wait(1000)) sx.Kill();
    return ended && rx.ExitCode() == 0 &&
           SamePadded(korvane::testing::ReadWholeFile(folder.File("rx/in.bin")), content);
  });
}

Run LineCeiling(const Bytes& content, const LibrarySide&) {
  LineLink link;
  // Rounded up, so a partly filled last block costs a whole round trip.
  const size_t frames = (content.size() + kPingDataBytes - 1) / kPingDataBytes;
  return Measure(link, [&](double& engine) {
    PingPongResult r = LinePingPong(link, frames);
    engine = r.cpu;
    return r.ok;
  });
}

// For 300 KB in 2 s with 0.03 s of engine time, the rate is 150 KB/s and the engine takes 30 /
// 0.293 = 102.4 ms per MB. kilobytes must be the size of the content that was sent, and not zero,
// since the CPU figures divide by it.
void Figures::Add(const Run& run, size_t kilobytes) {
  if (!run.ok || run.seconds <= 0) {
    ++failed;
    return;
  }
  const double megabytes = static_cast<double>(kilobytes) * 1024.0 / kBytesPerMegabyte;
  rates.push_back(static_cast<double>(kilobytes) / run.seconds);
  // A stalled run stays in rates and in the CPU figures; only steadyRates leaves it out.
  if (run.longestPause >= kStallSeconds)
    ++stalled;
  else
    steadyRates.push_back(rates.back());
  engineMsPerMb.push_back(run.engineCpu * 1000 / megabytes);
  processMsPerMb.push_back(run.libraryCpu * 1000 / megabytes);
  peerMsPerMb.push_back(run.peerCpu * 1000 / megabytes);
}

double Figures::MedianRate() const {
  return Median(rates);
}

// 0 when every good run stalled.
double Figures::SteadyRate() const {
  return Median(steadyRates);
}

double Figures::BestRate() const {
  return rates.empty() ? 0 : *std::max_element(rates.begin(), rates.end());
}

// Sorts its own copy, so the caller's order stays. An even count gives the upper of the two middle
// values: 1, 2, 3, 4 gives 3.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

std::string FailureNote(const Figures& f) {
  std::string note;
  if (f.stalled) note = std::to_string(f.stalled) + " stalled";
  if (f.failed) note += (note.empty() ? "" : ", ") + std::to_string(f.failed) + " failed";
  return note;
}

}  // namespace korvane::bench
