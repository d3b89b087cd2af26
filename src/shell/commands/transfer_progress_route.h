// The way from the transfer library's progress callback back to the transfer command that is
// running. TRANSFER takes a plain function pointer with no context argument (its interface is
// fixed: the library's other users call it the same way), so the only way to reach the
// command's state from the callback is one pointer the callback reads. That pointer is set
// only while a route object lives, which the command keeps for the duration of its call, and
// is kept in this one file; outside a transfer the callback reaches nothing and says stop.
#pragma once

#include <cstdint>
#include <functional>

namespace korvane {

class TransferProgressRoute {
 public:
  // Answers a progress value: true goes on, false stops the transfer.
  using Receiver = std::function<bool(int16_t progress)>;

  // Routes the callback to `receiver` until this object goes; the route it replaced, if any,
  // comes back then.
  explicit TransferProgressRoute(Receiver receiver);
  ~TransferProgressRoute();
  TransferProgressRoute(const TransferProgressRoute&) = delete;
  TransferProgressRoute& operator=(const TransferProgressRoute&) = delete;

  // The callback handed to TRANSFER. Without a route it answers false.
  static bool Report(int16_t progress);

 private:
  Receiver receiver_;
  TransferProgressRoute* previous_;
};

}  // namespace korvane
