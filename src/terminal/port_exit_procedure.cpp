#include "terminal/port_exit_procedure.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>

#include "platform/comm.h"

namespace korvane {
namespace {

constexpr std::array kFatalSignals = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGABRT,
                                      SIGILL, SIGFPE, SIGSEGV, SIGBUS};
std::array<struct sigaction, kFatalSignals.size()> previous_actions;

// The record the procedure watches: std::atexit and signal handlers get no context, so this is
// the one place that reaches it from there.
std::atomic<SessionState*> watched_session{nullptr};

void OnExit() {
  if (SessionState* session = watched_session.load()) ClosePortAtExit(*session);
}

void OnFatalSignal(int signal) {
  // CloseComm takes locks and waits for the driver thread, which a signal handler must not;
  // the descriptor alone is closed here.
  SessionState* session = watched_session.load();
  if (session != nullptr && session->PortOpened) CloseCommAtSignal(session->CommId);
  // Hand the signal to whatever handled it before (the default action, a sanitizer, ...).
  for (size_t i = 0; i < kFatalSignals.size(); ++i) {
    if (kFatalSignals[i] == signal) sigaction(signal, &previous_actions[i], nullptr);
  }
  raise(signal);
}

void InstallHandlers() {
  std::atexit(OnExit);
  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  for (size_t i = 0; i < kFatalSignals.size(); ++i) {
    sigaction(kFatalSignals[i], nullptr, &previous_actions[i]);
    // A signal the program was told to ignore stays ignored.
    if (previous_actions[i].sa_handler == SIG_IGN) continue;
    sigaction(kFatalSignals[i], &action, nullptr);
  }
}

}  // namespace

void ClosePortAtExit(SessionState& session) {
  if (!session.PortOpened) return;
  session.PortOpened = false;
  CloseComm(session.CommId);
}

PortExitProcedure::PortExitProcedure(SessionState& session) {
  [[maybe_unused]] static const bool installed = (InstallHandlers(), true);
  watched_session.store(&session);
}

PortExitProcedure::~PortExitProcedure() {
  watched_session.store(nullptr);
}

}  // namespace korvane
