/*
 * Listens on a loopback port and starts a telnetd for each connection, with a generated script in
 * place of login. The constructor prepares script, socket and stop pipe, then starts a thread that
 * runs Accept; the destructor wakes that thread through the pipe, joins it and kills the processes
 * collected in telnetds_. A listener_ of -1 means that setup did not finish and no thread runs.
 */
#include "telnetd_shell.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace korvane::testing::e2e {

TelnetdShell::TelnetdShell(const std::string& folder) : login_(folder + "/.telnetd-login") {
  if (access(kTelnetd, X_OK) != 0) return;
  {
    std::ofstream script(login_);
    script << "#!/bin/sh\n"
           << "cd '" << folder << "' || exit 1\n"
           << "PS1='" << kPrompt << "'\n"
           << "PATH=/usr/local/bin:/usr/bin:/bin\n"
           << "HOME='" << folder << "'\n"
           << "export PS1 PATH HOME\n"
           << "unset ENV\n"
           << "exec /bin/sh -i\n";
  }
  chmod(login_.c_str(), 0700);
  // Close-on-exec keeps the listening socket out of the telnetd processes, which would otherwise
  // hold the port open.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port in the zeroed address is 0, so bind lets the system choose; getsockname then writes
  // the real one into address.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(fd, 4) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      pipe2(stop_, O_CLOEXEC) != 0) {
    close(fd);
    return;
  }
  // Set last, once nothing can fail, because Ok and the destructor both go by it.
  listener_ = fd;
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Accept(); });
}

TelnetdShell::~TelnetdShell() {
  if (listener_ < 0) return;
  const char stop = 1;
  [[maybe_unused]] const ssize_t n = write(stop_[1], &stop, 1);
  // The thread polls these descriptors, so they may be closed only after it has ended.
  thread_.join();
  close(listener_);
  close(stop_[0]);
  close(stop_[1]);
  std::lock_guard<std::mutex> lock(mutex_);
  // No telnetd is reaped before this point, so even one that ended long ago keeps its pid and the
  // signal cannot reach another process.
  for (pid_t pid : telnetds_) {
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
  }
}

void TelnetdShell::Accept() {
  for (;;) {
    pollfd waits[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (poll(waits, 2, -1) < 0) continue;
    // Stop is looked at before the listener, so a connection that arrives together with it is not
    // taken.
    if (waits[1].revents != 0) return;
    const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    const pid_t pid = fork();
    if (pid == 0) {
      // dup2 clears close-on-exec on the copies.
      dup2(connection, 0);
      dup2(connection, 1);
      dup2(connection, 2);
      execl(kTelnetd, kTelnetd, "-h", "-E", login_.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // The child has its own copies; if this one stayed open, the client would not see the
    // connection close when telnetd ends.
    close(connection);
    if (pid > 0) {
      std::lock_guard<std::mutex> lock(mutex_);
      telnetds_.push_back(pid);
      ++connections_;
    }
  }
}

}  // namespace korvane::testing::e2e
