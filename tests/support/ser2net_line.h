// ser2net between a loopback port and a pseudo-terminal, for the modem's line tests: ser2net
// (started by the object, listening on a port the system picks, found afterwards among its
// sockets) takes telnet connections, with RFC 2217, and joins each to the pseudo-terminal's
// slave as it would to a serial device. The test works the far end: one end of a socket pair
// that a thread joins to the master, where it reads and writes or runs an lrzsz program. (On
// the master itself an lrzsz program loses its last answer: it flushes the line as it exits,
// and on a pseudo-terminal the drain before that flush does not wait for the reader.) An
// independent telnet implementation for the modem, beside the telnet servers.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "support/temp_directory.h"

namespace korvane::testing {

class Ser2netLine {
 public:
  static bool Installed();

  Ser2netLine();
  // Ends ser2net and closes the pseudo-terminal.
  ~Ser2netLine();
  Ser2netLine(const Ser2netLine&) = delete;
  Ser2netLine& operator=(const Ser2netLine&) = delete;

  // ser2net runs and listens.
  bool Ok() const { return port_ != 0; }
  uint16_t Port() const { return port_; }
  // "127.0.0.1:PORT".
  std::string Address() const;
  // The far end of the line: a socket joined to the pseudo-terminal's master.
  int FarEnd() const { return far_[1]; }
  // What ser2net wrote to its standard output and error.
  std::string Log() const;

 private:
  // The port ser2net listens on, once it does; 0 until then.
  uint16_t ListeningPort() const;
  // Copies between the master and the far end until `stop_` is raised.
  void Relay();

  TempDirectory own_;  // the configuration, the pid file and the log
  int master_ = -1;
  int slave_ = -1;         // kept open so the line stays up between connections
  int far_[2] = {-1, -1};  // [0] is the relay's, [1] the test's
  int stop_[2] = {-1, -1};
  std::thread relay_;
  pid_t pid_ = -1;
  uint16_t port_ = 0;
};

}  // namespace korvane::testing
