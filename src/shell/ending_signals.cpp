#include "shell/ending_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace korvane {

namespace {

constexpr std::array kEndingSignals = {SIGTERM, SIGINT, SIGHUP};
constexpr int kWatchdogSignal = SIGALRM;
constexpr long kNanosPerMilli = 1000000;
constexpr long kMillisPerSecond = 1000;
// The exit code when even the previous course of the signal did not end the program.
constexpr int kSignalExitBase = 128;

// What the handlers reach. A signal handler gets no context, so this state is the file's own;
// it is set up by the one EndingSignals object and read by the handlers only.
int wake_pipe[2] = {-1, -1};
std::atomic<int> first_signal{0};  // the first ending signal that came, 0 before
std::atomic<bool> watchdog_armed{false};
timer_t watchdog_timer{};
bool watchdog_made = false;
std::array<struct sigaction, kEndingSignals.size()> previous_actions{};
std::array<bool, kEndingSignals.size()> taken_over{};
struct sigaction previous_watchdog_action {};
bool owner_exists = false;

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the handlers use these atomics");

void ArmWatchdog() {
  if (watchdog_armed.exchange(true)) return;
  if (watchdog_made) {
    itimerspec when{};
    const long ms = EndingSignals::kWatchdog.count();
    when.it_value.tv_sec = ms / kMillisPerSecond;
    when.it_value.tv_nsec = (ms % kMillisPerSecond) * kNanosPerMilli;
    if (timer_settime(watchdog_timer, 0, &when, nullptr) == 0) return;
  }
  // Without the timer: the whole-second alarm, still inside the limit.
  alarm(1);
}

void OnEndingSignal(int signal) {
  const int saved = errno;
  int none = 0;
  first_signal.compare_exchange_strong(none, signal);
  // A full pipe already holds a wake-up; losing this byte changes nothing.
  const char byte = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t n = ::write(wake_pipe[1], &byte, 1);
  ArmWatchdog();
  errno = saved;
}

// The orderly end did not come in time: the first signal takes the course it had before.
void OnWatchdog(int) {
  const int signal = first_signal.load();
  for (size_t i = 0; i < kEndingSignals.size(); ++i) {
    if (kEndingSignals[i] == signal && taken_over[i])
      sigaction(signal, &previous_actions[i], nullptr);
  }
  sigset_t unblocked;
  sigemptyset(&unblocked);
  sigaddset(&unblocked, signal);
  pthread_sigmask(SIG_UNBLOCK, &unblocked, nullptr);
  raise(signal);
  // A previous handler that returned: the end comes here.
  _exit(kSignalExitBase + signal);
}

}  // namespace

EndingSignals::EndingSignals() {
  if (owner_exists) return;
  if (::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::fprintf(stderr, "korvane: the ending signals cannot be taken over (%s)\n",
                 std::strerror(errno));
    wake_pipe[0] = wake_pipe[1] = -1;
    return;
  }
  owner_exists = true;
  first_signal.store(0);
  watchdog_armed.store(false);

  struct sigaction watchdog {};
  watchdog.sa_handler = &OnWatchdog;
  sigemptyset(&watchdog.sa_mask);
  sigaction(kWatchdogSignal, &watchdog, &previous_watchdog_action);
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = kWatchdogSignal;
  watchdog_made = timer_create(CLOCK_MONOTONIC, &event, &watchdog_timer) == 0;

  struct sigaction action {};
  action.sa_handler = &OnEndingSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < kEndingSignals.size(); ++i) {
    sigaction(kEndingSignals[i], nullptr, &previous_actions[i]);
    taken_over[i] = previous_actions[i].sa_handler != SIG_IGN;
    if (taken_over[i]) sigaction(kEndingSignals[i], &action, nullptr);
  }
  installed_ = true;
}

EndingSignals::~EndingSignals() {
  if (!installed_) return;
  for (size_t i = 0; i < kEndingSignals.size(); ++i) {
    if (taken_over[i]) sigaction(kEndingSignals[i], &previous_actions[i], nullptr);
    taken_over[i] = false;
  }
  if (watchdog_made) timer_delete(watchdog_timer);
  watchdog_made = false;
  alarm(0);
  sigaction(kWatchdogSignal, &previous_watchdog_action, nullptr);
  ::close(wake_pipe[0]);
  ::close(wake_pipe[1]);
  wake_pipe[0] = wake_pipe[1] = -1;
  owner_exists = false;
}

int EndingSignals::WakeHandle() const {
  return installed_ ? wake_pipe[0] : -1;
}

bool EndingSignals::Requested() const {
  return installed_ && first_signal.load() != 0;
}

void EndingSignals::TakeWakeUps() const {
  if (!installed_) return;
  char bytes[16];
  while (::read(wake_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace korvane
