// The input signal: an epoll set over the device and the queue's flag.

#include "platform/input_signal.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace korvane {
namespace {

int NewEpoll() {
  int fd = epoll_create1(EPOLL_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "epoll_create1");
  return fd;
}

void Watch(int epoll, int fd) {
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = fd;
  if (epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event) != 0)
    throw std::system_error(errno, std::generic_category(), "epoll_ctl");
}

}  // namespace

InputSignal::InputSignal(int device, int queued) : epoll_(NewEpoll()), device_(device) {
  // The destructor does not run when the constructor throws, so the epoll descriptor has to be
  // closed here or it would leak.
  try {
    Watch(epoll_, queued);
    Watch(epoll_, device_);
    Watch(epoll_, lost_.fd());
  } catch (...) {
    ::close(epoll_);
    throw;
  }
}

InputSignal::~InputSignal() {
  ::close(epoll_);
}

void InputSignal::ReportLoss() {
  // The device goes first: LossTaken clears only the flag, so a hung-up device left in the set
  // would keep it readable.
  ForgetDevice();
  lost_.Set(true);
}

void InputSignal::ForgetDevice() {
  // After the first call device_ is -1, so ReportLoss may follow ForgetDevice.
  if (device_ < 0) return;
  epoll_ctl(epoll_, EPOLL_CTL_DEL, device_, nullptr);
  device_ = -1;
}

}  // namespace korvane
