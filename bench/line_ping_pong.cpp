/*
 * Times a stop-and-wait exchange between two threads, one at each terminal of a line. The calling
 * thread writes a frame and blocks until the answer byte is back, while the answerer thread reads
 * the whole frame before it replies, so the timed loop has at most one frame under way. Two atomic
 * flags carry the answerer's failure one way and the request to stop the other.
 */
#include "line_ping_pong.h"

#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace korvane::bench {
namespace {

// The answer a frame gets.
constexpr uint8_t kAnswer = 0x06;

// Counts the calling thread alone, so each end takes its own difference and the two are added
// afterwards.
double ThreadCpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Reads exactly n bytes with blocking reads; false at end of file or on an error.
bool ReadExactly(int fd, uint8_t* buffer, size_t n) {
  for (size_t got = 0; got < n;) {
    ssize_t r = ::read(fd, buffer + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    got += static_cast<size_t>(r);
  }
  return true;
}

// One write may accept only part of the buffer; the loop offers the rest until all n bytes are
// taken.
bool WriteAll(int fd, const uint8_t* buffer, size_t n) {
  for (size_t put = 0; put < n;) {
    ssize_t w = ::write(fd, buffer + put, n - put);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    put += static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

PingPongResult LinePingPong(korvane::testing::LineLink& link, size_t frames, size_t frameBytes) {
  using korvane::testing::LineLink;
  const int a = link.Terminal(LineLink::A), b = link.Terminal(LineLink::B);
  std::atomic<bool> answererOk{true};
  std::atomic<bool> over{false};
  double answererCpu = 0;
  std::thread answerer([&] {
    const double cpu0 = ThreadCpu();
    std::vector<uint8_t> frame(frameBytes);
    for (size_t i = 0; i < frames && !over; ++i) {
      if (!ReadExactly(b, frame.data(), frame.size()) || !WriteAll(b, &kAnswer, 1)) {
        answererOk = false;
        break;
      }
    }
    answererCpu = ThreadCpu() - cpu0;
  });
  std::vector<uint8_t> frame(frameBytes, 0x55);
  PingPongResult result;
  const double cpu0 = ThreadCpu();
  const auto start = std::chrono::steady_clock::now();
  bool ok = true;
  for (size_t i = 0; i < frames && ok; ++i) {
    uint8_t answer = 0;
    ok = WriteAll(a, frame.data(), frame.size()) && ReadExactly(a, &answer, 1) && answer == kAnswer;
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.cpu = ThreadCpu() - cpu0;
  // Once answererOk is false the answerer has left its loop, and no frame is needed to free it.
  if (!ok && answererOk) {
    // The answerer may still wait for a frame: one more ends its wait, and it stops.
    over = true;
    WriteAll(a, frame.data(), frame.size());
  }
  // answererCpu is a plain double set at the thread's end, so it may be read only after this join.
  answerer.join();
  result.cpu += answererCpu;
  result.ok = ok && answererOk;
  return result;
}

}  // namespace korvane::bench
