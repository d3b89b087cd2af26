/*
 * Sets up a serial line from a pseudo-terminal, starts ser2net on its slave and finds the port the
 * system gave it. The constructor goes in order: terminal, socket pair and stop pipe, relay
 * thread, configuration, process, port. A step that fails returns early with port_ at 0, which is
 * what Ok() tests. A telnet client's bytes pass through ser2net to the slave, come out at the
 * master and are copied by the relay thread to the test's socket; answers take the same way back.
 * The destructor joins the relay before it closes the descriptors that thread polls.
 */
#include "support/ser2net_line.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "support/peer_process.h"

namespace korvane::testing {
namespace {

constexpr const char* kSer2net = "/usr/sbin/ser2net";
constexpr int kStartWaitMs = 10000;
constexpr int kStopWaitMs = 2000;
// The state column of /proc/net/tcp is hexadecimal text; 0A marks a listening socket.
constexpr const char* kListenState = "0A";

// The socket inodes among a process's descriptors.
std::set<unsigned long> SocketInodes(pid_t pid) {
  std::set<unsigned long> inodes;
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  DIR* dir = opendir(folder.c_str());
  // The folder cannot be opened once the process is gone; the empty set then reads as "not
  // listening" in ListeningPort.
  if (dir == nullptr) return inodes;
  while (dirent* entry = readdir(dir)) {
    char target[128];
    const std::string link = folder + "/" + entry->d_name;
    // readlink adds no terminator, so one byte is kept free for it.
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    target[n] = '\0';
    unsigned long inode = 0;
    if (sscanf(target, "socket:[%lu]", &inode) == 1) inodes.insert(inode);
  }
  closedir(dir);
  return inodes;
}

}  // namespace

bool Ser2netLine::Installed() {
  return ::access(kSer2net, X_OK) == 0;
}

Ser2netLine::Ser2netLine() {
  if (!Installed()) return;
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
  const char* name = ptsname(master_);
  if (name == nullptr) return;
  const std::string device = name;
  slave_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios raw{};
  // Raw mode turns off echo, line editing and newline translation, so binary transfers cross the
  // line unchanged.
  if (tcgetattr(master_, &raw) == 0) {
    cfmakeraw(&raw);
    tcsetattr(master_, TCSANOW, &raw);
  }
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, far_) != 0 || pipe2(stop_, O_CLOEXEC) != 0)
    return;
  relay_ = std::thread([this] { Relay(); });

  std::ofstream config(own_.File("ser2net.yaml"));
  config << "connection: &line\n"
         << "  accepter: telnet(rfc2217),tcp,127.0.0.1,0\n"
         << "  connector: serialdev," << device << ",115200n81,local\n"
         << "  options:\n"
         << "    kickolduser: true\n";
  // Closing flushes the text, so a failed write shows in the stream's state before ser2net is
  // started on it.
  config.close();
  if (!config) return;

  // -n keeps ser2net from detaching, so pid_ stays the process that owns the listening socket.
  std::vector<std::string> args = {
      kSer2net, "-n", "-u", "-P", own_.File("ser2net.pid"), "-c", own_.File("ser2net.yaml")};
  const std::string log = own_.File("ser2net.log");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_ = StartPeer(args, {"PATH=/usr/bin:/bin:/usr/sbin:/sbin"}, actions, false);
  posix_spawn_file_actions_destroy(&actions);
  if (pid_ < 0) return;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartWaitMs);
  while ((port_ = ListeningPort()) == 0 && std::chrono::steady_clock::now() < until) {
    // An early exit ends the wait at once. waitpid has reaped the process here, so its number may
    // be reused and must not reach StopPeer.
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    ::usleep(10000);
  }
}

Ser2netLine::~Ser2netLine() {
  if (relay_.joinable()) {
    [[maybe_unused]] ssize_t n = ::write(stop_[1], "x", 1);
    relay_.join();
  }
  StopPeer(pid_, false, kStopWaitMs);
  for (int fd : {slave_, master_, far_[0], far_[1], stop_[0], stop_[1]})
    if (fd >= 0) ::close(fd);
}

void Ser2netLine::Relay() {
  char buffer[4096];
  for (;;) {
    pollfd p[3] = {{stop_[0], POLLIN, 0}, {master_, POLLIN, 0}, {far_[0], POLLIN, 0}};
    if (::poll(p, 3, -1) < 0) continue;
    // The stop pipe is looked at first, so bytes still waiting on the line are dropped at
    // shutdown.
    if (p[0].revents) return;
    // Each way written whole before the next read: the line is slow enough for that.
    for (int i : {1, 2}) {
      if (!(p[i].revents & POLLIN)) continue;
      const ssize_t n = ::read(p[i].fd, buffer, sizeof buffer);
      if (n <= 0) continue;
      const int to = i == 1 ? far_[0] : master_;
      // A write may take only part of the bytes; the loop goes on from `done`.
      for (ssize_t done = 0; done < n;) {
        const ssize_t w = ::write(to, buffer + done, static_cast<size_t>(n - done));
        if (w <= 0) break;
        done += w;
      }
    }
  }
}

std::string Ser2netLine::Address() const {
  return "127.0.0.1:" + std::to_string(port_);
}

std::string Ser2netLine::Log() const {
  return TempDirectory::ReadAll(own_.File("ser2net.log"));
}

uint16_t Ser2netLine::ListeningPort() const {
  const std::set<unsigned long> inodes = SocketInodes(pid_);
  if (inodes.empty()) return 0;
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
    unsigned long inode = 0;
    // The queue pair and the timer pair are each joined by a colon and read as one field, which
    // makes the inode the tenth.
    fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
        timeout >> inode;
    if (!fields || state != kListenState || inodes.count(inode) == 0) continue;
    const size_t colon = local.find(':');
    if (colon == std::string::npos) continue;
    // The port is hexadecimal: "0100007F:1F90" gives 8080.
    return static_cast<uint16_t>(std::stoul(local.substr(colon + 1), nullptr, 16));
  }
  return 0;
}

}  // namespace korvane::testing
