#include "shell/ending_signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>

namespace korvane {
namespace {

using SteadyClock = std::chrono::steady_clock;

struct ChildEnd {
  int status = 0;
  std::chrono::milliseconds took{0};
};

// Runs `body` in a child process and waits for its end (killing it after 10 s); the body's own
// exit code is 0 unless it calls _exit otherwise.
ChildEnd RunChild(const std::function<void()>& body) {
  const auto start = SteadyClock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    body();
    _exit(0);
  }
  ChildEnd end;
  for (;;) {
    const pid_t done = ::waitpid(pid, &end.status, WNOHANG);
    if (done == pid) break;
    if (SteadyClock::now() - start > std::chrono::seconds(10)) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &end.status, 0);
      break;
    }
    ::usleep(5000);
  }
  end.took = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start);
  return end;
}

// Waits until the descriptor is readable; false after 5 s.
bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 5000) == 1;
}

constexpr int kNotEnded = 3;

TEST(EndingSignalsTest, ASignalWakesTheLoopAndAnOrderlyEndComesFirst) {
  const ChildEnd end = RunChild([] {
    EndingSignals signals;
    if (!signals.Installed() || signals.Requested()) _exit(1);
    ::raise(SIGTERM);
    if (!signals.Requested() || !Readable(signals.WakeHandle())) _exit(2);
    signals.TakeWakeUps();
    pollfd p{signals.WakeHandle(), POLLIN, 0};
    if (::poll(&p, 1, 0) != 0) _exit(kNotEnded);  // taken: no longer readable
  });
  EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << end.status;
}

TEST(EndingSignalsTest, WithoutAnOrderlyEndTheWatchdogEndsTheProgramInTime) {
  struct Case {
    const char* what;
    int signal;
    bool returningHandler;  // a previous handler of the program's own that does not end it
  } const cases[] = {{"SIGTERM, default before", SIGTERM, false},
                     {"SIGINT, default before", SIGINT, false},
                     {"SIGHUP, a handler before that returns", SIGHUP, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildEnd end = RunChild([&c] {
      if (c.returningHandler) {
        struct sigaction quiet {};
        quiet.sa_handler = [](int) {};
        sigaction(c.signal, &quiet, nullptr);
      }
      EndingSignals signals;
      // No descriptor can be made any more: the signal path needs none.
      const rlimit none{0, 0};
      setrlimit(RLIMIT_NOFILE, &none);
      ::raise(c.signal);
      for (;;) ::pause();  // an event loop that never comes back
    });
    if (c.returningHandler) {
      EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 128 + c.signal) << end.status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(end.status) && WTERMSIG(end.status) == c.signal) << end.status;
    }
    EXPECT_GE(end.took, EndingSignals::kWatchdog);
    EXPECT_LT(end.took, std::chrono::seconds(2));
  }
}

TEST(EndingSignalsTest, ASignalTheProgramWasStartedToIgnoreStaysIgnored) {
  const ChildEnd end = RunChild([] {
    signal(SIGHUP, SIG_IGN);
    EndingSignals signals;
    ::raise(SIGHUP);
    if (signals.Requested()) _exit(1);
    struct sigaction now {};
    sigaction(SIGHUP, nullptr, &now);
    if (now.sa_handler != SIG_IGN) _exit(2);
  });
  EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << end.status;
}

}  // namespace
}  // namespace korvane
