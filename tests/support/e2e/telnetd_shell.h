// A remote system with a shell on this machine, as inetd would offer it: inetutils telnetd
// started for each connection to a listening socket on 127.0.0.1 (a port the system picks),
// with the connection as its standard input, output and error, running an interactive
// /bin/sh in a given folder in place of login. The shell's prompt is kPrompt.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace korvane::testing::e2e {

class TelnetdShell {
 public:
  static constexpr const char* kTelnetd = "/usr/sbin/telnetd";
  static constexpr const char* kPrompt = "remote$ ";

  // Listens; each connection gets a telnetd whose shell works in `folder`.
  explicit TelnetdShell(const std::string& folder);
  // Stops listening and ends the telnetd processes it started (their shells end with them).
  ~TelnetdShell();
  TelnetdShell(const TelnetdShell&) = delete;
  TelnetdShell& operator=(const TelnetdShell&) = delete;

  // False when telnetd is missing or the socket could not listen.
  bool Ok() const { return listener_ >= 0; }
  uint16_t Port() const { return port_; }
  // Connections taken so far.
  int Connections() const { return connections_.load(); }

 private:
  void Accept();

  std::string login_;  // the script telnetd runs in place of login
  int listener_ = -1;
  int stop_[2] = {-1, -1};
  uint16_t port_ = 0;
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  std::vector<pid_t> telnetds_;
  std::thread thread_;
};

}  // namespace korvane::testing::e2e
