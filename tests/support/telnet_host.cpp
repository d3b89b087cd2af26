/*
 * Writes a login script, listens on a loopback port and hands each accepted connection to a
 * telnetd of its own, which runs the script for the client. The script is finished before the
 * socket is opened, and listener_ is set only when all steps have worked, so Ok() covers both. The
 * accepting thread records the servers it starts in servers_; waiting and destruction go through
 * that list under mutex_. The destructor ends the thread before it stops the servers, so the list
 * no longer grows by then.
 */
#include "support/telnet_host.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "support/peer_process.h"

namespace korvane::testing {
namespace {

constexpr const char* kInetutilsTelnetd = "/usr/sbin/telnetd";
constexpr const char* kBusybox = "/bin/busybox";
constexpr const char* kPath = "PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin";
constexpr int kStopWaitMs = 2000;

// `text` in single quotes for the shell.
std::string Quoted(const std::string& text) {
  // Nothing is special to the shell inside single quotes except the quote itself, which is written
  // as: close, escaped quote, open again. So it's becomes 'it'\''s'.
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

bool Executable(const char* path) {
  return ::access(path, X_OK) == 0;
}

}  // namespace

bool TelnetHost::Installed(Server server) {
  return Executable(server == Server::Inetutils ? kInetutilsTelnetd : kBusybox);
}

TelnetHost::TelnetHost(Options options) : options_(std::move(options)) {
  if (!Installed(options_.server)) return;
  // Settled before the script is written, which uses it both as working folder and as HOME.
  folder_ = options_.folder.empty() ? own_.Path() : options_.folder;
  login_ = own_.File("login.sh");
  std::ofstream script(login_);
  // exec puts the shell or command in the script's place, so the session ends when it does. A
  // command `echo hi` becomes exec /bin/sh -c 'echo hi'; the quoting passes it on as one argument.
  script << "#!/bin/sh\n"
         << "cd " << Quoted(folder_) << " || exit 1\n"
         << "HOME=" << Quoted(folder_) << "; PS1='$ '; export HOME PS1\n"
         << (options_.command.empty() ? std::string("exec /bin/sh -i\n")
                                      : "exec /bin/sh -c " + Quoted(options_.command) + "\n");
  script.close();
  // The close before this flushes the text, so a failed write is seen here. telnetd executes the
  // script directly, hence the execute permission.
  if (!script || ::chmod(login_.c_str(), 0700) != 0) return;

  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // Binding to port 0 lets the system choose; getsockname then replaces the 0 in `address` with
  // the real port.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 4) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    ::close(fd);
    return;
  }
  port_ = ntohs(address.sin_port);
  // Must be set before the thread starts, because Accept reads it unlocked.
  listener_ = fd;
  thread_ = std::thread([this] { Accept(); });
}

TelnetHost::~TelnetHost() {
  if (thread_.joinable()) {
    // Makes wake_[0] readable, which gets Accept out of a poll that has no timeout.
    [[maybe_unused]] ssize_t n = ::write(wake_[1], "x", 1);
    thread_.join();
  }
  for (int fd : {listener_, wake_[0], wake_[1]})
    if (fd >= 0) ::close(fd);
  std::lock_guard lock(mutex_);
  // Each server leads a process group of its own: the group goes, and the shells behind lose
  // their terminal with it.
  for (pid_t pid : servers_) StopPeer(pid, true, kStopWaitMs);
}

std::string TelnetHost::Address() const {
  return "127.0.0.1:" + std::to_string(port_);
}

void TelnetHost::Accept() {
  for (;;) {
    pollfd p[2] = {{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) continue;
    if (p[0].revents) return;
    if (!(p[1].revents & POLLIN)) continue;
    const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) continue;
    // The host closes its copy after this, so the connection ends for the client once the server's
    // copies are gone.
    StartServer(socket);
    ::close(socket);
  }
}

void TelnetHost::StartServer(int socket) {
  // Both forms name the login script in place of the system's login program, so no account or
  // password is needed. busybox takes /dev/null as its issue file and so shows no banner before
  // the shell; -i makes it serve the one connection on its standard input.
  const std::vector<std::string> args =
      options_.server == Server::Inetutils
          ? std::vector<std::string>{kInetutilsTelnetd, "-h", "-E", login_}
          : std::vector<std::string>{kBusybox, "telnetd", "-i", "-f", "/dev/null", "-l", login_};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, socket, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, socket, STDOUT_FILENO);
  const std::string log = own_.File("server.log");
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0600);
  const pid_t pid = StartPeer(args, {kPath, "LANG=C"}, actions, true);
  posix_spawn_file_actions_destroy(&actions);
  if (pid < 0) return;
  std::lock_guard lock(mutex_);
  // Listed before it is counted, under the lock: a server that shows in Connections() is one
  // ReapEnded knows about.
  servers_.push_back(pid);
  ++connections_;
}

bool TelnetHost::ReapEnded() {
  std::lock_guard lock(mutex_);
  for (auto it = servers_.begin(); it != servers_.end();) {
    // 0 means still running. Any other result, an error included, removes the entry, so no pid is
    // waited for again after it was reaped.
    if (::waitpid(*it, nullptr, WNOHANG) != 0)
      it = servers_.erase(it);
    else
      ++it;
  }
  return servers_.empty();
}

bool TelnetHost::WaitForServersGone(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!ReapEnded()) {
    // Looked at only after a reaping pass, so servers that have already ended give true even with
    // `ms` 0.
    if (std::chrono::steady_clock::now() >= until) return false;
    ::usleep(10000);
  }
  return true;
}

std::string TelnetHost::ServerLog() const {
  return TempDirectory::ReadAll(own_.File("server.log"));
}

}  // namespace korvane::testing
