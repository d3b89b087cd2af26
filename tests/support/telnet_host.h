// A real telnet server for the tests, with a shell behind it: inetutils telnetd
// (/usr/sbin/telnetd -h -E LOGIN) or busybox telnetd (busybox telnetd -i -l LOGIN), on a
// loopback port of its own (the system picks it). Neither listens by itself here: both are
// servers inetd starts, so the host accepts each connection and starts the server for it with
// the accepted socket as its standard input and output, as inetd would. The server then runs
// its login program on a pseudo-terminal of its own; the host's login program is a small
// script that goes to the host's folder and runs the command (by default an interactive
// /bin/sh with the prompt "$ ").
//
// Plain POSIX, no test framework: the modem's line tests and the end-to-end tests of the
// real program both use it. The servers see a small environment of their own (PATH, LANG=C,
// HOME and PS1 set by the login script), so what the remote shell shows (its $TERM, the size
// `stty size` reports) comes from the telnet negotiation alone. Destruction stops listening
// and ends the servers it started (and with them the shells, which lose their terminal).
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_directory.h"

namespace korvane::testing {

class TelnetHost {
 public:
  enum class Server { Inetutils, Busybox };

  struct Options {
    Server server = Server::Inetutils;
    // The shell command run for each connection, by /bin/sh in the folder; empty for an
    // interactive shell with the prompt "$ ".
    std::string command;
    // The shell's working folder and HOME; empty for a fresh folder of the host's own.
    std::string folder;
  };

  // True when the server's program is installed.
  static bool Installed(Server server);

  explicit TelnetHost(Options options);
  TelnetHost() : TelnetHost(Options{}) {}
  ~TelnetHost();
  TelnetHost(const TelnetHost&) = delete;
  TelnetHost& operator=(const TelnetHost&) = delete;

  // The host listens (and its server is installed).
  bool Ok() const { return listener_ >= 0; }
  uint16_t Port() const { return port_; }
  // "127.0.0.1:PORT", as a dial string or a [Rufnummern] entry takes it.
  std::string Address() const;
  // The folder the shell runs in.
  const std::string& Folder() const { return folder_; }
  // How many connections were taken (a server started for each).
  int Connections() const { return connections_; }
  // Waits up to `ms` until every server started so far has ended; true when they have.
  bool WaitForServersGone(int ms);
  // What the servers wrote to their standard error (their complaints, if any).
  std::string ServerLog() const;

 private:
  void Accept();
  void StartServer(int socket);
  // Reaps the servers that have ended; true when none is left running.
  bool ReapEnded();

  const Options options_;
  TempDirectory own_;  // the login script, the servers' log and the default folder
  std::string folder_;
  std::string login_;
  int listener_ = -1;
  uint16_t port_ = 0;
  int wake_[2] = {-1, -1};
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  std::vector<pid_t> servers_;
  std::thread thread_;
};

}  // namespace korvane::testing
