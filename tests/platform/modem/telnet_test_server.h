// A telnet server for the modem's line tests, on a local socket: it takes one connection at a
// time, asks for BINARY both ways, offers SUPPRESS-GO-AHEAD and ECHO and asks for two options a
// client should refuse (terminal type, window size), notes every answer, unescapes what the
// client sends and escapes what it sends. Its own small codec, so a fault the modem's codec
// shares with it cannot hide. Raw mode leaves out all of telnet. Behind a connection an lrzsz
// program can take the place of the test: the server then joins the two.
#pragma once

#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "transfer/lrzsz.h"

namespace korvane::testing {

class TelnetTestServer {
 public:
  enum class Kind { Telnet, Raw };
  // Listens on the loopback address of `family` (AF_INET or AF_INET6) at a free port.
  explicit TelnetTestServer(Kind kind = Kind::Telnet, int family = AF_INET);
  ~TelnetTestServer();
  TelnetTestServer(const TelnetTestServer&) = delete;
  TelnetTestServer& operator=(const TelnetTestServer&) = delete;

  bool Ok() const { return listener_ >= 0; }
  uint16_t Port() const { return port_; }

  // Waits until a client is connected (true) or `ms` passed.
  bool WaitForClient(int ms);
  // Waits until the connection has been closed by the client.
  bool WaitForClientGone(int ms);
  int Connections() const { return connections_; }

  // The data the client sent on its connection so far, unescaped; waits until it holds
  // `wanted` or `ms` passed.
  std::string ReceivedFor(const std::string& wanted, int ms);
  // The option commands (three bytes each) the client sent.
  std::vector<uint8_t> Negotiation();

  // Sends data (escaped) to the client; closes the connection from this side.
  void Send(const std::string& data);
  // The Synch of a host that flushed its output (RFC 854): IAC, then DM as TCP urgent data.
  void SendSynch();
  void Hangup();
  // Sends as much of `total` bytes (a counting pattern) as the client takes within `ms`,
  // without blocking; returns how many it took.
  size_t Flood(size_t total, int ms);

  // Runs `argv` (sx or rx) in `folder` with its input and output joined to the connection.
  void RunBehind(const std::vector<std::string>& argv, const std::string& folder);
  LrzszProcess* Program() { return program_.get(); }

 private:
  void Serve();
  void TakeFromClient(const uint8_t* bytes, size_t n);
  void SendRaw(const uint8_t* bytes, size_t n, bool escape);

  const Kind kind_;
  int listener_ = -1;
  uint16_t port_ = 0;
  int wake_[2] = {-1, -1};
  std::mutex mutex_;
  std::condition_variable changed_;
  int client_ = -1;
  std::atomic<int> connections_{0};
  bool clientGone_ = false;
  std::string received_;
  std::vector<uint8_t> negotiation_;
  int state_ = 0;  // of the unescaping
  uint8_t verb_ = 0;
  int programSide_ = -1;  // the server's end of the socket pair of the program behind
  std::unique_ptr<LrzszProcess> program_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace korvane::testing
