// The descriptor behind GetCommEventHandle: readable while received bytes wait that nobody has
// read. It is an epoll set of two members: the device itself (bytes that have arrived but are
// still in the terminal driver) and a flag the port raises while its receive queue holds bytes.
// Both are level-triggered, so the set stops being readable as soon as both are empty, and a
// watcher of it does not spin. Not synchronised; its owner guards it.
#pragma once

#include "platform/event_fd.h"

namespace korvane {

class InputSignal {
 public:
  // Watches the device descriptor `device` (which the owner keeps open until ForgetDevice).
  // Throws std::system_error when the descriptors cannot be made.
  explicit InputSignal(int device);
  ~InputSignal();
  InputSignal(const InputSignal&) = delete;
  InputSignal& operator=(const InputSignal&) = delete;

  // The descriptor to watch.
  int Handle() const { return epoll_; }
  // The queue's flag alone, readable while the queue holds bytes.
  int QueuedHandle() const { return queued_.fd(); }

  // Says whether the receive queue holds bytes.
  void SetQueued(bool queued) { queued_.Set(queued); }

  // Leaves the device out from now on: it hung up (and would stay readable for ever) or is
  // about to be closed.
  void ForgetDevice();

 private:
  LevelFlag queued_;
  const int epoll_;
  int device_;  // -1 once forgotten
};

}  // namespace korvane
