// An eventfd owned by one object: a doorbell one thread rings for another that sleeps in
// poll(), or a flag that stays readable while it is raised (LevelFlag).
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

// An eventfd that is readable exactly while a condition holds. Set calls the system only when
// the condition changes. Not synchronised; its owner guards it.
class LevelFlag {
 public:
  int fd() const { return event_.fd(); }

  void Set(bool raised) {
    if (raised == raised_) return;
    if (raised)
      event_.Raise();
    else
      event_.Clear();
    raised_ = raised;
  }

 private:
  EventFd event_;
  bool raised_ = false;
};

}  // namespace korvane
