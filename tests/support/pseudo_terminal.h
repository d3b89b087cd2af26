// A pseudo-terminal pair standing in for a modem: the program opens the device path, the test
// reads what was sent and writes what the modem says through the other end.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

namespace korvane::testing {

class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const char* name = ptsname(master_);
    if (name != nullptr) device_ = name;
    // Keep the slave open once so the line settings hold until the program opens it.
    termios raw{};
    if (tcgetattr(master_, &raw) == 0) {
      cfmakeraw(&raw);
      tcsetattr(master_, TCSANOW, &raw);
    }
  }
  ~PseudoTerminal() {
    if (master_ >= 0) close(master_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool Ok() const { return master_ >= 0 && !device_.empty(); }
  const std::string& Device() const { return device_; }

  // Everything received so far, reading for up to `ms` until `done` says it is enough. While
  // waiting, `pump` runs (the event loop of the program under test).
  std::string ReadUntil(const std::function<bool(const std::string&)>& done, int ms,
                        const std::function<void()>& pump = {}) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done(received_) && std::chrono::steady_clock::now() < end) {
      if (pump) pump();
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 10) > 0 && (p.revents & POLLIN)) {
        char buf[256];
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n > 0) received_.append(buf, static_cast<size_t>(n));
      }
    }
    return received_;
  }
  std::string ReadFor(const std::string& wanted, int ms, const std::function<void()>& pump = {}) {
    return ReadUntil([&](const std::string& r) { return r.find(wanted) != std::string::npos; }, ms,
                     pump);
  }
  void ClearReceived() { received_.clear(); }

  void Write(const std::string& bytes) {
    [[maybe_unused]] const ssize_t n = write(master_, bytes.data(), bytes.size());
  }

 private:
  int master_ = -1;
  std::string device_;
  std::string received_;
};

}  // namespace korvane::testing
