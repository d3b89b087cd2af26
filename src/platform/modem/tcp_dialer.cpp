// Name resolution and a cancellable, non-blocking connect.

#include "platform/modem/tcp_dialer.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

namespace korvane {
namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kAskEvery{100};

struct AddressListDeleter {
  void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

enum class Attempt { Connected, Refused, Unreachable, GivenUp, NoSocket };

// A socket that cannot be made for want of descriptors or memory: no address can be tried.
bool OutOfResources(int error) {
  return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

// Connects one socket to one address until `until`.
Attempt ConnectOne(const addrinfo& address, SteadyClock::time_point until, int wake,
                   const std::function<bool()>& stillWanted, int& socketOut) {
  const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                          address.ai_protocol);
  if (fd < 0) return OutOfResources(errno) ? Attempt::NoSocket : Attempt::Unreachable;
  auto fail = [fd](Attempt a) {
    ::close(fd);
    return a;
  };
  if (::connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
    if (errno == ECONNREFUSED) return fail(Attempt::Refused);
    if (errno != EINPROGRESS) return fail(Attempt::Unreachable);
    for (;;) {
      if (!stillWanted()) return fail(Attempt::GivenUp);
      const auto now = SteadyClock::now();
      if (now >= until) return fail(Attempt::Unreachable);
      const auto step =
          std::min<milliseconds>(kAskEvery, std::chrono::ceil<milliseconds>(until - now));
      pollfd p[2] = {{fd, POLLOUT, 0}, {wake, POLLIN, 0}};
      const int ready = ::poll(p, 2, static_cast<int>(step.count()));
      if (ready < 0 && errno != EINTR) return fail(Attempt::Unreachable);
      if (ready > 0 && p[0].revents != 0) break;
    }
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error == ECONNREFUSED) return fail(Attempt::Refused);
    if (error != 0) return fail(Attempt::Unreachable);
  }
  // Keys and XMODEM's single answer bytes go out at once.
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
  // Urgent data stays in the stream where it was sent (a telnet host's IAC DM): read out of
  // band, the byte would be missing from its command, or land among the data later.
  setsockopt(fd, SOL_SOCKET, SO_OOBINLINE, &one, sizeof one);
  socketOut = fd;
  return Attempt::Connected;
}

}  // namespace

DialResult DialTcp(const DialTarget& target, milliseconds limit, int wake,
                   const std::function<bool()>& stillWanted) {
  const auto deadline = SteadyClock::now() + limit;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(target.port);
  const int status = getaddrinfo(target.host.c_str(), port.c_str(), &hints, &found);
  std::unique_ptr<addrinfo, AddressListDeleter> list(found);
  if (!stillWanted()) return {};
  // A name that cannot be looked up here, whether it is unknown or the resolver has no
  // descriptor or memory left, is a dial that cannot start: NO DIALTONE.
  if (status != 0 || !found) return {DialOutcome::NotFound};
  std::vector<const addrinfo*> addresses;
  for (const addrinfo* a = found; a; a = a->ai_next) addresses.push_back(a);
  bool refused = false;
  for (size_t i = 0; i < addresses.size(); ++i) {
    const auto now = SteadyClock::now();
    if (now >= deadline) return {DialOutcome::TimedOut};
    const auto share = (deadline - now) / static_cast<int>(addresses.size() - i);
    int fd = -1;
    switch (ConnectOne(*addresses[i], now + share, wake, stillWanted, fd)) {
      case Attempt::Connected:
        return {DialOutcome::Connected, fd};
      case Attempt::Refused:
        refused = true;
        break;
      case Attempt::Unreachable:
        break;
      case Attempt::GivenUp:
        return {};
      case Attempt::NoSocket:
        return {DialOutcome::NotFound};
    }
  }
  if (refused) return {DialOutcome::Refused};
  return {SteadyClock::now() >= deadline ? DialOutcome::TimedOut : DialOutcome::Failed};
}

}  // namespace korvane
