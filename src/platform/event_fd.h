// An eventfd owned by one object: a doorbell one thread rings for another that sleeps in
// poll(), or a flag that stays readable while it is raised.
#pragma once

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace korvane {

class EventFd {
 public:
  // Throws std::system_error when the system has no descriptor to spare.
  EventFd() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
  }
  ~EventFd() { ::close(fd_); }
  EventFd(const EventFd&) = delete;
  EventFd& operator=(const EventFd&) = delete;

  int fd() const { return fd_; }

  // Makes the descriptor readable (it stays so until Clear).
  void Raise() const {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(fd_, &one, sizeof one);
  }

  // Makes it unreadable again.
  void Clear() const {
    uint64_t count = 0;
    [[maybe_unused]] ssize_t n = ::read(fd_, &count, sizeof count);
  }

 private:
  const int fd_;
};

}  // namespace korvane
