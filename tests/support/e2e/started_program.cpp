/*
 * Holds two helpers for a test that plays the program's surroundings: a child process that is
 * started, polled for its end and reaped, and a pseudo-terminal whose master end collects what the
 * program sends. In StartedProgram a positive pid_ means a child not yet reaped; reaping sets it
 * to -1 and leaves the result in status_.
 */
#include "started_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "x_desktop.h"

namespace korvane::testing::e2e {

StartedProgram::StartedProgram(const std::string& program,
                               const std::vector<std::string>& environment) {
  pid_ = fork();
  if (pid_ == 0) {
    // putenv keeps the pointer it is given, hence the copy, which is left to the exec to sweep
    // away.
    for (const std::string& entry : environment) putenv(strdup(entry.c_str()));
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
}

StartedProgram::StartedProgram(StartedProgram&& other) noexcept
    : pid_(other.pid_), status_(other.status_) {
  // The source gives up the child; otherwise its destructor would kill the program the new object
  // now owns.
  other.pid_ = -1;
}

StartedProgram::~StartedProgram() {
  Kill();
}

bool StartedProgram::Exited(int ms) {
  return WaitFor(
      [&] {
        if (pid_ < 0) return true;
        if (waitpid(pid_, &status_, WNOHANG) == pid_) {
          // Once reaped, the number may be given to another process, so it is forgotten here and
          // Kill cannot hit a stranger.
          pid_ = -1;
          return true;
        }
        return false;
      },
      ms);
}

void StartedProgram::Kill() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
    pid_ = -1;
  }
}

bool StartedProgram::ExitedWithZero() const {
  // The initial status_ of -1 does not pass WIFEXITED, so a failed fork is not taken for a clean
  // exit.
  return pid_ < 0 && WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
}

std::string StartedProgram::Describe() const {
  if (pid_ < 0 && WIFEXITED(status_)) return "exit code " + std::to_string(WEXITSTATUS(status_));
  if (pid_ < 0 && WIFSIGNALED(status_)) return "signal " + std::to_string(WTERMSIG(status_));
  return "still running";
}

PtyLine::PtyLine() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
  termios raw{};
  tcgetattr(master_, &raw);
  // Raw mode turns off echo, line buffering and newline translation, so bytes cross the line
  // unchanged.
  cfmakeraw(&raw);
  tcsetattr(master_, TCSANOW, &raw);
  if (const char* name = ptsname(master_)) device_ = name;
}

PtyLine::~PtyLine() {
  if (master_ >= 0) close(master_);
}

const std::string& PtyLine::ReadFor(const std::string& wanted, int ms) {
  WaitFor(
      [&] {
        pollfd p{master_, POLLIN, 0};
        // The zero timeout keeps read from blocking, which leaves the time limit to WaitFor.
        if (poll(&p, 1, 0) > 0) {
          char buf[256];
          const ssize_t n = read(master_, buf, sizeof buf);
          if (n > 0) received_.append(buf, static_cast<size_t>(n));
        }
        // The search covers all text received, so a match split over two reads is found, and one
        // from an earlier call counts at once.
        return received_.find(wanted) != std::string::npos;
      },
      ms);
  return received_;
}

}  // namespace korvane::testing::e2e
