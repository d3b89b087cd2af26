/*
 * Runs a small TCP server for tests on a thread of its own. Serve polls the listener, the client,
 * the program's socket and a wake pipe; bytes from the client pass through TakeFromClient into
 * received_ or on to the program, and bytes from the program go out through SendRaw. The test's
 * thread calls the public methods, which share client_, programSide_ and the received data with
 * Serve under mutex_. The Wait methods and ReceivedFor sleep on changed_, which Serve notifies
 * after each accept and each read from the client.
 */
#include "platform/modem/telnet_test_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace korvane::testing {
namespace {

// WILL to DONT are consecutive (251 to 254), which lets TakeFromClient recognise a verb by a range
// test.
constexpr uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, DM = 242,
                  SE = 240;
constexpr uint8_t BINARY = 0, ECHO = 1, SGA = 3, TTYPE = 24, NAWS = 31;

// Reads the flags first so that those already set stay.
void NonBlocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

}  // namespace

// Any failure returns with listener_ still -1, so Ok() is false and no thread was started.
TelnetTestServer::TelnetTestServer(Kind kind, int family) : kind_(kind) {
  int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_storage address{};
  socklen_t length = 0;
  if (family == AF_INET6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&address);
    a->sin6_family = AF_INET6;
    a->sin6_addr = in6addr_loopback;
    length = sizeof *a;
  } else {
    auto* a = reinterpret_cast<sockaddr_in*>(&address);
    a->sin_family = AF_INET;
    a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    length = sizeof *a;
  }
  // The address was zeroed, so bind sees port 0 and the system picks a free one; getsockname then
  // writes the chosen port back into address.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, 4) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    ::close(fd);
    return;
  }
  port_ = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                   : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  // Set before the thread starts, since Serve reads listener_ without the lock.
  listener_ = fd;
  thread_ = std::thread([this] { Serve(); });
}

// stop_ is set before the wake byte, so the woken loop finds it true. The join comes before the
// closes because Serve uses these descriptors until it returns.
TelnetTestServer::~TelnetTestServer() {
  stop_ = true;
  if (wake_[1] >= 0) {
    [[maybe_unused]] ssize_t n = write(wake_[1], "x", 1);
  }
  if (thread_.joinable()) thread_.join();
  program_.reset();
  for (int fd : {listener_, client_, programSide_, wake_[0], wake_[1]})
    if (fd >= 0) ::close(fd);
}

void TelnetTestServer::Serve() {
  while (!stop_) {
    // poll skips negative descriptors, so the last two slots stay idle while there is no client or
    // program.
    pollfd p[4] = {{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}, {-1, POLLIN, 0}, {-1, POLLIN, 0}};
    {
      // The lock covers only the copying; poll itself runs without it, so the test can send while
      // the server waits.
      std::lock_guard lock(mutex_);
      p[2].fd = client_;
      p[3].fd = programSide_;
    }
    if (poll(p, 4, 200) <= 0) continue;
    if (p[0].revents) {
      char drain[16];
      // The pipe is non-blocking: the loop ends with an error once the pipe is empty instead of
      // hanging.
      while (read(wake_[0], drain, sizeof drain) > 0) {
      }
    }
    if (p[1].revents & POLLIN) {
      const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        std::lock_guard lock(mutex_);
        if (client_ >= 0) ::close(client_);
        client_ = fd;
        // All state of the line starts afresh, so half a command or old data from an earlier
        // connection cannot leak into this one.
        clientGone_ = false;
        received_.clear();
        negotiation_.clear();
        state_ = 0;
        ++connections_;
        if (kind_ == Kind::Telnet) {
          const uint8_t offers[] = {IAC, DO,   BINARY, IAC, WILL, BINARY, IAC, WILL, SGA,
                                    IAC, WILL, ECHO,   IAC, DO,   TTYPE,  IAC, DO,   NAWS};
          // Sent without escaping, because each 0xFF here opens a command and is not data.
          SendRaw(offers, sizeof offers, false);
        }
        NonBlocking(client_);
        changed_.notify_all();
      }
    }
    if (p[2].revents) {
      uint8_t buf[4096];
      const ssize_t n = read(p[2].fd, buf, sizeof buf);
      std::lock_guard lock(mutex_);
      if (n > 0) {
        // May leave state_ in the middle of a command; the next read carries on from there.
        TakeFromClient(buf, static_cast<size_t>(n));
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        ::close(client_);
        client_ = -1;
        clientGone_ = true;
      }
      changed_.notify_all();
    }
    if (p[3].revents) {
      uint8_t buf[4096];
      const ssize_t n = read(p[3].fd, buf, sizeof buf);
      std::lock_guard lock(mutex_);
      if (n > 0) {
        // Without a client the program's output is read and dropped.
        if (client_ >= 0) SendRaw(buf, static_cast<size_t>(n), true);
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        ::close(programSide_);
        // From here on TakeFromClient stores client data in received_ again.
        programSide_ = -1;
      }
    }
  }
}

// Called with mutex_ held.
void TelnetTestServer::TakeFromClient(const uint8_t* bytes, size_t n) {
  std::string data;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = bytes[i];
    if (kind_ == Kind::Raw) {
      data += static_cast<char>(b);
      continue;
    }
    // 0 is plain data, 1 follows an IAC, 2 follows a verb, 3 is inside a subnegotiation and 4
    // follows an IAC in there.
    switch (state_) {
      case 0:
        if (b == IAC)
          state_ = 1;
        else
          data += static_cast<char>(b);
        break;
      case 1:
        // A doubled 0xFF stands for one data byte: 'a' FF FF 'b' gives 'a' FF 'b'.
        if (b == IAC) {
          data += static_cast<char>(IAC);
          state_ = 0;
        } else if (b >= WILL && b <= DONT) {
          verb_ = b;
          state_ = 2;
        } else {
          // Commands of two bytes end here and leave no trace.
          state_ = b == SB ? 3 : 0;
        }
        break;
      case 2:
        // A refusal of the terminal type, FF FC 18, is noted as 255, 252, 24.
        negotiation_.insert(negotiation_.end(), {IAC, verb_, b});
        state_ = 0;
        break;
      case 3:
        if (b == IAC) state_ = 4;
        break;
      case 4:
        // Only IAC SE ends the subnegotiation; its content is discarded.
        state_ = b == SE ? 0 : 3;
        break;
    }
  }
  if (programSide_ >= 0) {
    size_t done = 0;
    while (done < data.size()) {
      const ssize_t w = write(programSide_, data.data() + done, data.size() - done);
      if (w <= 0) break;
      done += static_cast<size_t>(w);
    }
  } else {
    received_ += data;
  }
}

// Called with mutex_ held: writes all of it (0xFF doubled when `escape` in telnet mode),
// waiting as needed.
void TelnetTestServer::SendRaw(const uint8_t* bytes, size_t n, bool escape) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < n; ++i) {
    out.push_back(bytes[i]);
    if (escape && kind_ == Kind::Telnet && bytes[i] == IAC) out.push_back(IAC);
  }
  size_t done = 0;
  while (done < out.size() && client_ >= 0) {
    // MSG_NOSIGNAL turns a vanished client into an error return where SIGPIPE would end the test
    // program.
    const ssize_t w = send(client_, out.data() + done, out.size() - done, MSG_NOSIGNAL);
    if (w > 0) {
      done += static_cast<size_t>(w);
    } else if (w < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p{client_, POLLOUT, 0};
      poll(&p, 1, 100);
    } else {
      break;
    }
  }
}

bool TelnetTestServer::WaitForClient(int ms) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return client_ >= 0; });
}

// clientGone_ stays true until the next accept, so a close that came before this call still
// counts.
bool TelnetTestServer::WaitForClientGone(int ms) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return clientGone_; });
}

// On a timeout it returns what has come so far, so a failed comparison shows the actual data.
std::string TelnetTestServer::ReceivedFor(const std::string& wanted, int ms) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, std::chrono::milliseconds(ms),
                    [&] { return received_.find(wanted) != std::string::npos; });
  return received_;
}

std::vector<uint8_t> TelnetTestServer::Negotiation() {
  std::lock_guard lock(mutex_);
  return negotiation_;
}

void TelnetTestServer::Send(const std::string& data) {
  std::lock_guard lock(mutex_);
  SendRaw(reinterpret_cast<const uint8_t*>(data.data()), data.size(), true);
}

// One lock spans both bytes, so no other output can come between IAC and DM.
void TelnetTestServer::SendSynch() {
  std::lock_guard lock(mutex_);
  const uint8_t iac = IAC;
  SendRaw(&iac, 1, false);
  const uint8_t dm = DM;
  while (client_ >= 0) {
    const ssize_t w = send(client_, &dm, 1, MSG_OOB | MSG_NOSIGNAL);
    if (w == 1 || (w < 0 && errno != EAGAIN && errno != EINTR)) break;
    pollfd p{client_, POLLOUT, 0};
    poll(&p, 1, 100);
  }
}

// Only shuts the socket down; Serve then reads the end of the stream, closes the descriptor and
// sets clientGone_.
void TelnetTestServer::Hangup() {
  std::lock_guard lock(mutex_);
  if (client_ >= 0) shutdown(client_, SHUT_RDWR);
}

size_t TelnetTestServer::Flood(size_t total, int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  size_t sent = 0;
  std::vector<uint8_t> chunk(65536);
  while (sent < total && std::chrono::steady_clock::now() < until) {
    // The byte at stream position k is k % 251, also after a partial send: with 65536 sent, the
    // next chunk starts at 25. The highest value is 250, so no 0xFF occurs and nothing needs
    // escaping.
    for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<uint8_t>((sent + i) % 251);
    ssize_t w;
    {
      // Held for a single send, and not during the sleep below, so Serve can keep reading from the
      // client.
      std::lock_guard lock(mutex_);
      if (client_ < 0) break;
      w = send(client_, chunk.data(), std::min(chunk.size(), total - sent),
               MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    if (w > 0)
      sent += static_cast<size_t>(w);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return sent;
}

void TelnetTestServer::RunBehind(const std::vector<std::string>& argv, const std::string& folder) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
  program_ = std::make_unique<LrzszProcess>(argv, pair[1], folder);
  ::close(pair[1]);
  {
    std::lock_guard lock(mutex_);
    programSide_ = pair[0];
  }
  // Serve may be in a poll that was set up without programSide_; the byte makes it start a new
  // round at once instead of after up to 200 ms.
  [[maybe_unused]] ssize_t n = write(wake_[1], "x", 1);
}

}  // namespace korvane::testing
