/*
 * Carries bytes between two pseudo-terminals on a thread of its own. What is read from one master
 * passes through the noise into a backlog for the other master, and is written as that side
 * accepts it. Counters and times reach other threads as atomics, and a byte in the stop pipe ends
 * the loop.
 */
#include "transfer/line_link.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <stdexcept>
#include <vector>

#include "platform/comm.h"

namespace korvane::testing {

LineLink::LineLink(LineNoise noise) : noise_(noise) {
  for (int e = 0; e < 2; ++e) {
    char name[256];
    termios raw{};
    // Raw mode keeps the terminal layer from echoing or translating bytes, so only the relay's
    // noise alters the data.
    cfmakeraw(&raw);
    if (openpty(&master_[e], &slave_[e], name, &raw, nullptr) != 0)
      throw std::runtime_error("openpty failed");
    path_[e] = name;
    // One thread serves both directions, so a full terminal must not block it in a write.
    fcntl(master_[e], F_SETFL, fcntl(master_[e], F_GETFL) | O_NONBLOCK);
    fcntl(master_[e], F_SETFD, FD_CLOEXEC);
    fcntl(slave_[e], F_SETFD, FD_CLOEXEC);
  }
  if (pipe2(stop_, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  thread_ = std::thread([this] { Relay(); });
}

LineLink::~LineLink() {
  // The relay polls without a time-out, so this byte is what wakes it. The join comes before the
  // closing, as the thread uses these descriptors until it returns.
  char one = 1;
  [[maybe_unused]] ssize_t n = ::write(stop_[1], &one, 1);
  thread_.join();
  for (int fd : {master_[0], master_[1], slave_[0], slave_[1], stop_[0], stop_[1]})
    if (fd >= 0) ::close(fd);
}

int16_t LineLink::OpenPort(End end) {
  ports_.SetPort(end == A ? 1 : 2, path_[end]);
  return OpenComm(end == A ? "COM1" : "COM2", 20000, 5000);
}

void LineLink::Relay() {
  std::mt19937 random(noise_.seed);
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  std::uniform_int_distribution<int> bit(0, 7);
  std::vector<uint8_t> pending[2];  // pending[e]: bytes waiting to be written to master e
  uint8_t chunk[4096];
  for (;;) {
    pollfd fds[3] = {{stop_[0], POLLIN, 0}, {master_[0], 0, 0}, {master_[1], 0, 0}};
    for (int e = 0; e < 2; ++e) {
      // Read from one end only while the other end's backlog is small.
      if (pending[1 - e].size() < 65536) fds[1 + e].events |= POLLIN;
      // Asking for POLLOUT with nothing to write would make poll return at once, again and again.
      if (!pending[e].empty()) fds[1 + e].events |= POLLOUT;
    }
    timespec cpu{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu) == 0)
      relayCpu_ = int64_t{cpu.tv_sec} * 1000000000 + cpu.tv_nsec;
    if (::poll(fds, 3, -1) < 0) continue;
    if (fds[0].revents) return;
    for (int e = 0; e < 2; ++e) {
      if (fds[1 + e].revents & POLLIN) {
        ssize_t n = ::read(master_[e], chunk, sizeof chunk);
        if (n > 0) {
          carried_[e] += static_cast<uint64_t>(n);
          int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
          // Pauses are measured between reads: reads at 100, 130 and 200 give 70.
          if (first_.load() == 0)
            first_ = now;
          else if (now - last_.load() > longestPause_.load())
            longestPause_ = now - last_.load();
          last_ = now;
        }
        for (ssize_t i = 0; i < n; ++i) {
          uint8_t b = chunk[i];
          std::vector<uint8_t>& out = pending[1 - e];
          // A dropped byte skips the other two draws, but one byte can be both flipped and
          // repeated: both copies then carry the flip, and the damage grows by 2.
          if (noise_.drop > 0 && chance(random) < noise_.drop) {
            ++damage_;
            continue;
          }
          if (noise_.flip > 0 && chance(random) < noise_.flip) {
            b = static_cast<uint8_t>(b ^ (1u << bit(random)));
            ++damage_;
          }
          out.push_back(b);
          if (noise_.repeat > 0 && chance(random) < noise_.repeat) {
            out.push_back(b);
            ++damage_;
          }
        }
      }
      if ((fds[1 + e].revents & POLLOUT) && !pending[e].empty()) {
        ssize_t n = ::write(master_[e], pending[e].data(), pending[e].size());
        // After a partial write the rest stays at the front for the next round, which keeps the
        // order.
        if (n > 0) pending[e].erase(pending[e].begin(), pending[e].begin() + n);
      }
    }
  }
}

}  // namespace korvane::testing
