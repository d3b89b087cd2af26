/*
 * Starts a program in a forked child wired to a terminal descriptor and follows it by polling. The
 * constructor forks; after that only Wait and Kill reap the child, and both set ended_, which
 * keeps pid_ from being waited for or signalled again. WaitForLog alternates a fresh read of the
 * whole log with a zero-time Wait.
 */
#include "transfer/lrzsz.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace korvane::testing {
namespace {

bool OnPath(const std::string& program) {
  const char* path = getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // Empty entries, which execvp would take as the current directory, do not count here.
    if (dir.empty()) continue;
    dir += '/';
    dir += program;
    if (access(dir.c_str(), X_OK) == 0) return true;
  }
  return false;
}

}  // namespace

bool LrzszInstalled() {
  return OnPath("sx") && OnPath("rx");
}

LrzszProcess::LrzszProcess(const std::vector<std::string>& argv, int terminal,
                           const std::string& folder)
    : log_(folder + "/." + argv.at(0) + ".log") {
  // Built before the fork, so the child allocates nothing for it. The pointers borrow from argv,
  // and execvp needs the closing null.
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // Opened before chdir, because a relative folder in log_ counts from the parent's directory.
    int err = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (chdir(folder.c_str()) != 0) _exit(126);
    dup2(terminal, 0);
    dup2(terminal, 1);
    if (err >= 0) dup2(err, 2);
    setsid();  // no controlling terminal of the test run
    execvp(args[0], args.data());
    // _exit skips the exit handlers and buffered output copied from the parent. ExitCode() then
    // shows 127 for a failed exec, 126 for a failed chdir.
    _exit(127);
  }
}

LrzszProcess::~LrzszProcess() {
  if (!ended_) Kill();
}

bool LrzszProcess::Wait(int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!ended_) {
    int status = 0;
    // Polled before the deadline is checked, so Wait(0) still notices a child that has ended.
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      ended_ = true;
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    if (std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return ended_;
}

bool LrzszProcess::WaitForLog(const std::string& text, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (Log().find(text) != std::string::npos) return true;
    if (Wait(0) || std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void LrzszProcess::Kill() {
  if (ended_) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  // Blocks until the killed child is reaped, so no zombie stays behind.
  waitpid(pid_, &status, 0);
  ended_ = true;
  exitCode_ = -1;
}

std::string LrzszProcess::Log() const {
  std::ifstream in(log_);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace korvane::testing
