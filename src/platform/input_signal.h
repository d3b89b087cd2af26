// The descriptor behind GetCommEventHandle: readable while received bytes wait that nobody has
// read. It is an epoll set of two members: the device itself (bytes that have arrived but are
// still in the terminal driver) and the flag the port raises while its receive queue holds bytes
// (QueuedDevice). Both are level-triggered, so the set stops being readable as soon as both are
// empty, and a watcher of it does not spin. A device that went away sends no byte to say so:
// ReportLoss makes the set readable until LossTaken, so that the watcher looks and learns of
// the loss from the port's error bits. Not synchronised; its owner guards it.
#pragma once

#include "platform/event_fd.h"

namespace korvane {

class InputSignal {
 public:
  // Watches the device descriptor `device` (which the owner keeps open until ForgetDevice) and
  // the queue's flag `queued` (kept open while this lives). Throws std::system_error when the
  // set cannot be made.
  InputSignal(int device, int queued);
  ~InputSignal();
  InputSignal(const InputSignal&) = delete;
  InputSignal& operator=(const InputSignal&) = delete;

  // The descriptor to watch.
  int Handle() const { return epoll_; }

  // Leaves the device out from now on: it hung up (and would stay readable for ever) or is
  // about to be closed.
  void ForgetDevice();
  // The device went away: it is forgotten, and the set is readable until LossTaken.
  void ReportLoss();
  void LossTaken() { lost_.Set(false); }

 private:
  const int epoll_;
  int device_;  // -1 once forgotten
  LevelFlag lost_;
};

}  // namespace korvane
