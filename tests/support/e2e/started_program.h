// The real program run from the outside by an end-to-end test: started with its own
// environment, waited for, told how it ended; and a raw pseudo-terminal line whose device path
// the program opens as its serial port while the test reads and writes the master.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace korvane::testing::e2e {

class StartedProgram {
 public:
  // Starts `program` with `environment` ("NAME=value" entries) added to the test's own.
  StartedProgram(const std::string& program, const std::vector<std::string>& environment);
  ~StartedProgram();  // kills the program if it still runs
  StartedProgram(StartedProgram&&) noexcept;
  StartedProgram& operator=(StartedProgram&&) = delete;
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  pid_t Pid() const { return pid_; }
  // Waits up to `ms` for the end; true once it has ended.
  bool Exited(int ms);
  void Kill();
  bool ExitedWithZero() const;
  // "exit code N", "signal N" or "still running".
  std::string Describe() const;

 private:
  pid_t pid_ = -1;
  int status_ = -1;
};

// A raw pseudo-terminal pair: the master for the test, the device path for the program.
class PtyLine {
 public:
  PtyLine();
  ~PtyLine();
  PtyLine(const PtyLine&) = delete;
  PtyLine& operator=(const PtyLine&) = delete;

  bool Ok() const { return master_ >= 0 && !device_.empty(); }
  int Master() const { return master_; }
  const std::string& Device() const { return device_; }

  // Everything the program has sent so far, read until `wanted` is among it or `ms` passed.
  const std::string& ReadFor(const std::string& wanted, int ms);

 private:
  int master_ = -1;
  std::string device_;
  std::string received_;
};

}  // namespace korvane::testing::e2e
