// The three signals that ask the program to end (SIGTERM, SIGINT, SIGHUP), taken over so that
// one of them always ends the program within two seconds: in order where the program can (its
// settings, phone directory and port parameters saved, the port closed), at once where it
// cannot.
//
// Everything the signal path needs is made at the start: a pipe the event loop watches and a
// watchdog timer. The handler only notes the signal, writes one byte into the pipe and arms the
// timer; it needs no descriptor and no memory. The event loop then ends the program in order
// (shell/ui/signal_ending.h), and the program's busy waits stop early (Requested). Should the
// orderly end not have come kWatchdog after the first signal (a call that does not return, an
// event loop that does not run), the watchdog hands that signal to the handler that was there
// before (the port's exit procedure, then the system's default action), which ends the program.
//
// A signal the program was started with ignored (nohup's SIGHUP) stays ignored. One object per
// process; a second one takes nothing over.
#pragma once

#include <chrono>

namespace korvane {

class EndingSignals {
 public:
  // How long the orderly end may take after the first signal before the watchdog ends the
  // program.
  static constexpr std::chrono::milliseconds kWatchdog{1500};

  EndingSignals();
  // Puts the previous handlers back and lets go of the pipe and the timer.
  ~EndingSignals();
  EndingSignals(const EndingSignals&) = delete;
  EndingSignals& operator=(const EndingSignals&) = delete;

  // Whether the signals are taken over (false when the pipe could not be made: the signals
  // then keep their previous course).
  bool Installed() const { return installed_; }
  // The descriptor that becomes readable when a signal has come; -1 when not installed.
  int WakeHandle() const;
  // Whether an ending signal has come. Safe from any thread.
  bool Requested() const;
  // Reads the pending wake-ups out of the pipe, so it stops being readable until the next
  // signal.
  void TakeWakeUps() const;

 private:
  bool installed_ = false;
};

}  // namespace korvane
