#include "terminal/port_exit_procedure.h"

#include <array>
#include <csignal>
#include <cstdlib>

#include "platform/comm.h"
#include "terminal/session_state.h"

namespace korvane {
namespace {

constexpr std::array kFatalSignals = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGABRT,
                                      SIGILL, SIGFPE, SIGSEGV, SIGBUS};
std::array<struct sigaction, kFatalSignals.size()> previous_actions;

void OnExit() {
  ClosePortAtExit();
}

void OnFatalSignal(int signal) {
  // CloseComm takes locks and waits for the driver thread, which a signal handler must not;
  // the descriptor alone is closed here.
  SessionState& s = Session();
  if (s.PortOpened) CloseCommAtSignal(s.CommId);
  // Hand the signal to whatever handled it before (the default action, a sanitizer, ...).
  for (size_t i = 0; i < kFatalSignals.size(); ++i) {
    if (kFatalSignals[i] == signal) sigaction(signal, &previous_actions[i], nullptr);
  }
  raise(signal);
}

}  // namespace

void ClosePortAtExit() {
  SessionState& s = Session();
  if (!s.PortOpened) return;
  s.PortOpened = false;
  CloseComm(s.CommId);
}

void InstallPortExitProcedure() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // The session record must outlive the procedure, so it is made before the procedure is
  // registered and therefore destroyed after it runs.
  Session();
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

}  // namespace korvane
