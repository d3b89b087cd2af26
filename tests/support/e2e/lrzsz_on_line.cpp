/*
 * Relays bytes between a pseudo-terminal master and a socket pair whose other end goes to the
 * child process, timing them on the way. The relay thread starts before the process and is stopped
 * after it. Its first and last times are atomics and its answer lists sit behind a mutex, so
 * callers can read them during a transfer.
 */
#include "lrzsz_on_line.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvane::testing::e2e {

namespace {
int64_t Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             LrzszOnLine::Clock::now().time_since_epoch())
      .count();
}
}  // namespace

LrzszOnLine::LrzszOnLine(int line, const std::vector<std::string>& argv, const std::string& folder)
    : line_(line) {
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets_) != 0) return;
  bridge_ = std::thread([this] { Bridge(); });
  process_ = std::make_unique<LrzszProcess>(argv, sockets_[1], folder);
}

LrzszOnLine::~LrzszOnLine() {
  // The sockets close only after the join, because the thread polls and writes them until then.
  process_.reset();
  stop_ = true;
  if (bridge_.joinable()) bridge_.join();
  for (int fd : sockets_) {
    if (fd >= 0) close(fd);
  }
}

bool LrzszOnLine::EndedWell(int ms) {
  return process_ && process_->Wait(ms) && process_->ExitCode() == 0;
}

double LrzszOnLine::LineSeconds() const {
  return static_cast<double>(last_.load() - first_.load()) / 1e9;
}

void LrzszOnLine::NoteTurn(bool fromLine, int64_t now) {
  std::lock_guard lock(turns_mutex_);
  const int side = fromLine ? 1 : 0;
  // More bytes from the same side only move the time on: line bytes at 1000 and 5000 ns, then
  // lrzsz's at 9000, record one lrzsz answer of 4 microseconds.
  if (lastSide_ >= 0 && lastSide_ != side) {
    const double micros = static_cast<double>(now - lastBytes_) / 1e3;
    (fromLine ? lineAnswers_ : lrzszAnswers_).push_back(micros);
  }
  lastSide_ = side;
  lastBytes_ = now;
}

std::vector<double> LrzszOnLine::LineSideAnswers() const {
  std::lock_guard lock(turns_mutex_);
  return lineAnswers_;
}

std::vector<double> LrzszOnLine::LrzszAnswers() const {
  std::lock_guard lock(turns_mutex_);
  return lrzszAnswers_;
}

void LrzszOnLine::Bridge() {
  char buffer[4096];
  while (!stop_) {
    pollfd fds[2] = {{line_, POLLIN, 0}, {sockets_[0], POLLIN, 0}};
    // The 20 ms limit lets a quiet relay notice stop_.
    if (poll(fds, 2, 20) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & POLLIN)) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) continue;
      const int64_t now = Now();
      if (i == 0 && first_.load() == 0) first_ = now;
      last_ = now;
      NoteTurn(i == 0, now);
      if (write(fds[1 - i].fd, buffer, static_cast<size_t>(n)) != n) return;
    }
  }
}

}  // namespace korvane::testing::e2e
