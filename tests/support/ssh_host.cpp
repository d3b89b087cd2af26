/*
 * Makes the keys and an sshd configuration, listens on a loopback port and starts one `sshd -i`
 * for each connection it accepts. A key, configuration or socket step that fails returns before
 * listener_ is set, so Ok() stays false and no thread runs. The accepting thread adds each
 * server's pid to servers_, which ReapEnded and the destructor work through under mutex_. The
 * destructor wakes and joins that thread first, so no server can be added while it stops the ones
 * in the list.
 */
#include "support/ssh_host.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "support/peer_process.h"

namespace korvane::testing {
namespace {

constexpr const char* kSshd = "/usr/sbin/sshd";
constexpr const char* kKeygen = "/usr/bin/ssh-keygen";
constexpr const char* kPrivilegeFolder = "/run/sshd";
constexpr const char* kPath = "PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin";
constexpr int kStopWaitMs = 2000;

// Runs a program to its end with its output to `log`; true when it exits 0.
bool RunToEnd(const std::vector<std::string>& args, const std::string& log,
              std::string* output = nullptr) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // A caller that wants the output gets it from a file of its own, truncated on each run, so
  // neither error messages nor an earlier run's text can mix into what it parses.
  const std::string out = output != nullptr ? log + ".out" : log;
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0600);
  const pid_t pid = StartPeer(args, {kPath, "LANG=C"}, actions, false);
  posix_spawn_file_actions_destroy(&actions);
  if (pid < 0) return false;
  int status = 0;
  // Blocks without a time limit until the program ends.
  if (::waitpid(pid, &status, 0) != pid) return false;
  if (output != nullptr) *output = TempDirectory::ReadAll(out);
  // A program killed by a signal counts as failed too: WIFEXITED is false for it.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string LoginName() {
  // getpwuid gives null for a user id without an account entry, as can happen in a container.
  const passwd* entry = ::getpwuid(::getuid());
  return entry != nullptr ? entry->pw_name : "root";
}

}  // namespace

bool SshHost::Installed() {
  return ::access(kSshd, X_OK) == 0 && ::access(kKeygen, X_OK) == 0;
}

SshHost::SshHost(Options options) : options_(std::move(options)) {
  if (!Installed()) return;
  if (::getuid() == 0) ::mkdir(kPrivilegeFolder, 0755);  // exists already: nothing happens
  ::mkdir(Folder().c_str(), 0700);
  if (!MakeKey("host_key", "") || !MakeKey("client_key", options_.clientPassphrase)) return;
  // An authorized_keys line has the same form as a public key file, so the client's .pub text is
  // used as it stands. An empty read means the key is not there.
  const std::string authorized = TempDirectory::ReadAll(own_.File("client_key.pub"));
  if (authorized.empty() || !TempDirectory::WriteAll(own_.File("authorized_keys"), authorized))
    return;
  std::ofstream config(own_.File("sshd_config"));
  // Password logins need both the option and a shadow library: passwordLogin true with an empty
  // shadowPreload still writes "no". AllowUsers admits just the account the tests run under.
  config << "HostKey " << own_.File("host_key") << "\n"
         << "AuthorizedKeysFile " << own_.File("authorized_keys") << "\n"
         << "PidFile " << own_.File("sshd.pid") << "\n"
         << "UsePAM no\n"
         << "StrictModes no\n"
         << "PermitRootLogin yes\n"
         << "AllowUsers " << LoginName() << "\n"
         << "PubkeyAuthentication " << (options_.keyLogin ? "yes" : "no") << "\n"
         << "PasswordAuthentication "
         << (options_.passwordLogin && !options_.shadowPreload.empty() ? "yes" : "no") << "\n"
         << "KbdInteractiveAuthentication no\n"
         << "PermitEmptyPasswords no\n"
         << "MaxAuthTries 6\n"
         << "UseDNS no\n"
         << "PrintMotd no\n"
         << "PrintLastLog no\n"
         << "X11Forwarding no\n"
         << "AllowAgentForwarding no\n"
         << "AllowTcpForwarding no\n"
         << "PermitUserEnvironment no\n"
         << "LogLevel VERBOSE\n";
  config.close();
  if (!config) return;

  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port in `address` is 0, so bind lets the system choose one, and getsockname writes the
  // chosen port back into `address`. pipe2 comes last, so on a failure in this chain only `fd` has
  // to be closed.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 4) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    ::close(fd);
    return;
  }
  port_ = ntohs(address.sin_port);
  // Set before the thread starts, since Accept polls listener_ without a lock.
  listener_ = fd;
  thread_ = std::thread([this] { Accept(); });
}

SshHost::~SshHost() {
  // The thread exists only if the whole constructor went through; otherwise there is nothing to
  // wake, and wake_ may still be -1.
  if (thread_.joinable()) {
    [[maybe_unused]] ssize_t n = ::write(wake_[1], "x", 1);
    thread_.join();
  }
  for (int fd : {listener_, wake_[0], wake_[1]})
    if (fd >= 0) ::close(fd);
  std::lock_guard lock(mutex_);
  for (pid_t pid : servers_) StopPeer(pid, true, kStopWaitMs);
}

bool SshHost::MakeKey(const std::string& name, const std::string& passphrase) {
  // ssh-keygen asks before it overwrites a key, and with /dev/null as its input it would get no
  // answer, so the old pair is removed first.
  const std::string path = own_.File(name);
  ::unlink(path.c_str());
  ::unlink((path + ".pub").c_str());
  return RunToEnd(
      {kKeygen, "-q", "-t", "ed25519", "-N", passphrase, "-C", "korvane-test", "-f", path},
      own_.File("keygen.log"));
}

bool SshHost::ReplaceHostKey() {
  // Each connection's sshd reads the host key file as it starts, so sessions already running keep
  // the old key and neither the listener nor the port changes. The client key stays as it is.
  return MakeKey("host_key", "");
}

std::string SshHost::HostFingerprint() const {
  std::string out;
  if (!RunToEnd({kKeygen, "-l", "-E", "sha256", "-f", own_.File("host_key.pub")},
                own_.File("keygen.log"), &out))
    return {};
  // "256 SHA256:... comment (ED25519)"
  const size_t start = out.find("SHA256:");
  if (start == std::string::npos) return {};
  // Cuts from "SHA256:" up to the next space: in "256 SHA256:abc x (ED25519)" start is 4 and the
  // space is at 14, which leaves the 10 characters "SHA256:abc".
  return out.substr(start, out.find(' ', start) - start);
}

std::string SshHost::Address() const {
  return "ssh:127.0.0.1:" + std::to_string(port_);
}

void SshHost::Accept() {
  for (;;) {
    pollfd p[2] = {{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) continue;
    // The byte in the wake pipe is never read; one is enough, since the thread ends on it.
    if (p[0].revents) return;
    if (!(p[1].revents & POLLIN)) continue;
    const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) continue;
    // The server holds its own copies of the socket after this call. The host's copy is closed
    // next, or the client would not see the connection end when the server exits.
    StartServer(socket);
    ::close(socket);
  }
}

void SshHost::StartServer(int socket) {
  const std::vector<std::string> args = {
      kSshd, "-i", "-f", own_.File("sshd_config"), "-E", own_.File("server.log")};
  std::vector<std::string> environment = {kPath, "LANG=C"};
  if (!options_.shadowPreload.empty()) {
    environment.push_back("LD_PRELOAD=" + options_.shadowPreload);
    environment.push_back("KORVANE_TEST_PASSWORD=" + options_.password);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 clears close-on-exec on the copies, so sshd keeps descriptors 0 and 1 while the accepted
  // descriptor itself closes at exec.
  posix_spawn_file_actions_adddup2(&actions, socket, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, socket, STDOUT_FILENO);
  const std::string log = own_.File("server.log");
  // Standard error goes to the log and not to the socket, where stray text would break into the
  // SSH protocol.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0600);
  const pid_t pid = StartPeer(args, environment, actions, true);
  posix_spawn_file_actions_destroy(&actions);
  // A server that did not start is neither listed nor counted; the client just finds its
  // connection closed.
  if (pid < 0) return;
  std::lock_guard lock(mutex_);
  // List and count change under one lock, the list first, so a test that has seen Connections()
  // rise can rely on WaitForServersGone to cover that server.
  servers_.push_back(pid);
  ++connections_;
}

bool SshHost::ReapEnded() {
  std::lock_guard lock(mutex_);
  for (auto it = servers_.begin(); it != servers_.end();) {
    // waitpid gives 0 while the server runs, its pid once it has ended and -1 if it cannot be
    // waited for. The last two both drop the entry, so a reaped pid is not used again.
    if (::waitpid(*it, nullptr, WNOHANG) != 0)
      it = servers_.erase(it);
    else
      ++it;
  }
  return servers_.empty();
}

bool SshHost::WaitForServersGone(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // Checks before it looks at the clock, so even `ms` 0 reaps once. With no server started yet it
  // returns true at once; wait for Connections() first.
  while (!ReapEnded()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    ::usleep(10000);
  }
  return true;
}

std::string SshHost::ServerLog() const {
  return TempDirectory::ReadAll(own_.File("server.log"));
}

}  // namespace korvane::testing
