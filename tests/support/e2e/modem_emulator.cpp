/*
 * Runs a script as a child process whose standard output is a pipe and takes its first line as the
 * device path. The constructor blocks until that line is complete, the output ends or a wait runs
 * out; after that the child is steered by signals alone, SIGUSR1 for the hang-up and SIGTERM for
 * its end.
 */
#include "modem_emulator.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvane::testing::e2e {

namespace {
constexpr int kStartMs = 10000;
}  // namespace

ModemEmulator::ModemEmulator(const std::string& python, const std::string& script,
                             const std::vector<std::string>& options) {
  int out[2];
  if (pipe(out) != 0) return;
  std::vector<std::string> argv = {python, script};
  argv.insert(argv.end(), options.begin(), options.end());
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers lead into argv's own strings, which therefore have to stay unchanged until
    // execv.
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execv(python.c_str(), args.data());
    _exit(127);
  }
  // With the parent's write end left open, a child that dies early would never show up as end of
  // file in read.
  close(out[1]);
  // The first line is the device path.
  pollfd p{out[0], POLLIN, 0};
  std::string line;
  while (line.find('\n') == std::string::npos && poll(&p, 1, kStartMs) > 0) {
    char buf[256];
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, static_cast<size_t>(n));
  }
  close(out[0]);
  if (line.find('\n') != std::string::npos) device_ = line.substr(0, line.find('\n'));
}

ModemEmulator::~ModemEmulator() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

void ModemEmulator::RemoteHangUp() const {
  if (pid_ > 0) kill(pid_, SIGUSR1);
}

}  // namespace korvane::testing::e2e
