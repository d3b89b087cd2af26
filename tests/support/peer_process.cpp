#include "support/peer_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace korvane::testing {

namespace {
constexpr useconds_t kReapStepUs = 10000;
}  // namespace

pid_t StartPeer(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                posix_spawn_file_actions_t& actions, bool ownGroup) {
  if (args.empty()) return -1;
  std::vector<std::string> argStrings = args;
  std::vector<std::string> envStrings = environment;
  std::vector<char*> argv;
  argv.reserve(argStrings.size() + 1);
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  envp.reserve(envStrings.size() + 1);
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (ownGroup) {
    posix_spawnattr_setpgroup(&attributes, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
  }
  posix_spawnattr_setflags(&attributes, flags);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  return failed == 0 ? pid : -1;
}

void StopPeer(pid_t pid, bool group, int ms) {
  if (pid <= 0) return;
  const pid_t target = group ? -pid : pid;
  ::kill(target, SIGTERM);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (::waitpid(pid, nullptr, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= until) {
      ::kill(target, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      return;
    }
    ::usleep(kReapStepUs);
  }
}

}  // namespace korvane::testing
