// What the program's event pump costs a transfer: library -> rx and sx -> library over a
// pseudo-terminal line, once as they run in the program, with the pump hook running
// QCoreApplication::processEvents() for an application that has a 10 ms repeating timer (the
// terminal window's poll) and a progress callback that posts a small event per progress point,
// and once plain, with neither hook nor callback. The runs take turns on the same machine in
// the same run. Prints the rates, their ratio, how often the pump ran and the longest time the
// application went without it during a transfer (not a test; run it by hand).
//
//   pump_bench [--size KB] [--runs N]
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/message_pump.h"
#include "transfer/lrzsz.h"
#include "transfer_ways.h"

namespace {

using namespace korvane::bench;
using Clock = std::chrono::steady_clock;

// The terminal window's poll interval.
constexpr int kTimerMilliseconds = 10;
// The event a progress point posts.
constexpr QEvent::Type kProgressEvent = QEvent::User;

// Counts the progress events delivered to it.
class ProgressSink final : public QObject {
 public:
  int delivered = 0;
  bool event(QEvent* e) override {
    if (e->type() == kProgressEvent) {
      ++delivered;
      return true;
    }
    return QObject::event(e);
  }
};

ProgressSink* sink = nullptr;

bool PostProgress(int16_t) {
  QCoreApplication::postEvent(sink, new QEvent(kProgressEvent));
  return true;
}

// The pumps of one run and the longest time between two of them.
struct PumpLog {
  int pumps = 0;
  Clock::time_point last{};
  Clock::duration longest{};
};
PumpLog pumpLog;

void PumpQtEvents() {
  const Clock::time_point now = Clock::now();
  if (pumpLog.pumps > 0) pumpLog.longest = std::max(pumpLog.longest, now - pumpLog.last);
  pumpLog.last = now;
  ++pumpLog.pumps;
  QCoreApplication::processEvents();
}

struct Column {
  Figures figures;
  std::vector<double> pumpsPerSecond, longestGapMs;
};

}  // namespace

int main(int argc, char** argv) {
  size_t kilobytes = 300;
  int runs = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--size") == 0) kilobytes = std::strtoul(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::atoi(argv[i + 1]);
  }
  if (!korvane::testing::LrzszInstalled()) {
    std::fprintf(stderr, "pump_bench: sx and rx (lrzsz) are needed\n");
    return 2;
  }
  QCoreApplication app(argc, argv);
  ProgressSink progressSink;
  sink = &progressSink;
  int ticks = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&ticks] { ++ticks; });
  poll.start(kTimerMilliseconds);

  Bytes content = korvane::testing::SampleBytes(kilobytes * 1024, 5);
  const Way ways[] = {{"library -> rx", LibraryToRx}, {"sx -> library", SxToLibrary}};
  Column plain[2], pumped[2];
  for (int r = 0; r < runs; ++r) {
    for (int w = 0; w < 2; ++w) {
      plain[w].figures.Add(ways[w].run(content, LibrarySide{}), kilobytes);

      pumpLog = PumpLog{};
      const MessagePumpHook previous = SetMessagePumpHook(PumpQtEvents);
      const Clock::time_point start = Clock::now();
      const Run run = ways[w].run(content, LibrarySide{PostProgress});
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      SetMessagePumpHook(previous);
      pumped[w].figures.Add(run, kilobytes);
      pumped[w].pumpsPerSecond.push_back(pumpLog.pumps / seconds);
      pumped[w].longestGapMs.push_back(
          std::chrono::duration<double, std::milli>(pumpLog.longest).count());
      QCoreApplication::processEvents();  // what the last pump left
    }
  }

  std::printf(
      "%zu KB over a pseudo-terminal line, %d runs of each, taking turns: the library\n"
      "plain (no pump hook, no callback) and as in the program (the hook runs Qt's\n"
      "processEvents with a %d ms timer going, the callback posts an event per block).\n"
      "Median rates in KB/s of all runs and of the steady runs (no pause of %.2f s or\n"
      "more on the line), each with the ratio pumped / plain; median CPU time per MB of\n"
      "the engine; the pumps per second and the longest time without a pump during a\n"
      "transfer (median of the runs)\n\n",
      kilobytes, runs, kTimerMilliseconds, kStallSeconds);
  std::printf("%-14s %7s %7s %5s %7s %7s %5s %7s %7s %7s %6s %s\n", "way", "plain", "pumped",
              "ratio", "steady", "pumped", "ratio", "ms/MB", "pumped", "pumps/s", "gap ms", "");
  auto ratio = [](double value, double reference) {
    return reference > 0 ? value / reference : 0.0;
  };
  int failures = 0;
  for (int w = 0; w < 2; ++w) {
    const Figures& p = plain[w].figures;
    const Figures& q = pumped[w].figures;
    failures += p.failed + q.failed;
    std::string note;
    if (!FailureNote(p).empty()) note += "plain " + FailureNote(p);
    if (!FailureNote(q).empty()) note += (note.empty() ? "" : "; ") + ("pumped " + FailureNote(q));
    std::printf("%-14s %7.1f %7.1f %5.2f %7.1f %7.1f %5.2f %7.1f %7.1f %7.0f %6.1f %s\n",
                ways[w].name, p.MedianRate(), q.MedianRate(), ratio(q.MedianRate(), p.MedianRate()),
                p.SteadyRate(), q.SteadyRate(), ratio(q.SteadyRate(), p.SteadyRate()),
                Median(p.engineMsPerMb), Median(q.engineMsPerMb), Median(pumped[w].pumpsPerSecond),
                Median(pumped[w].longestGapMs), note.c_str());
  }
  std::printf("\ntimer ticks %d, progress events delivered %d\n", ticks, progressSink.delivered);
  return failures ? 1 : 0;
}
