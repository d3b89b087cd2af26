// Running the lrzsz programs (sx, rx) on one end of a LineLink: stdin and stdout on the
// terminal, stderr into a log file, in a given working folder (rx takes only bare names).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace korvane::testing {

// True when sx and rx can be run.
bool LrzszInstalled();

class LrzszProcess {
 public:
  LrzszProcess(const std::vector<std::string>& argv, int terminal, const std::string& folder);
  ~LrzszProcess();  // ends the process if it still runs
  LrzszProcess(const LrzszProcess&) = delete;
  LrzszProcess& operator=(const LrzszProcess&) = delete;

  // Waits up to timeoutMs for the process to end; true when it has ended.
  bool Wait(int timeoutMs);
  // Waits until the log holds `text` (or the process ended, or the time is up).
  bool WaitForLog(const std::string& text, int timeoutMs);
  void Kill();
  // The exit status once ended (-1 while running or after a signal).
  int ExitCode() const { return exitCode_; }
  bool Ended() const { return ended_; }
  std::string Log() const;

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
  int exitCode_ = -1;
  std::string log_;
};

}  // namespace korvane::testing
