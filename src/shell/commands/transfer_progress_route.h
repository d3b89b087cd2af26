// The way from the transfer library's progress callback and stop query back to the transfer
// command that is running. The library takes plain function pointers with no context argument
// (its interface is fixed: the library's other users call it the same way), so the only way
// to reach the command's state from them is one pointer they read. That pointer is set only
// while a route object lives, which the command keeps for the duration of its call, and is
// kept in this one file; outside a transfer the callback and the query reach nothing and say
// stop.
#pragma once

#include <cstdint>
#include <functional>

namespace korvane {

class TransferProgressRoute {
 public:
  // Answers a progress value: true goes on, false stops the transfer.
  using Receiver = std::function<bool(int16_t progress)>;
  // True when the transfer is to stop now.
  using StopQuery = std::function<bool()>;

  // Routes the callback to `receiver` and the stop query to `stopQuery` (empty: never stop)
  // until this object goes; the route it replaced, if any, comes back then.
  explicit TransferProgressRoute(Receiver receiver, StopQuery stopQuery = {});
  ~TransferProgressRoute();
  TransferProgressRoute(const TransferProgressRoute&) = delete;
  TransferProgressRoute& operator=(const TransferProgressRoute&) = delete;

  // The callback handed to the library. Without a route it answers false.
  static bool Report(int16_t progress);
  // The stop query handed to the library. Without a route it answers true.
  static bool StopRequested();

 private:
  Receiver receiver_;
  StopQuery stopQuery_;
  TransferProgressRoute* previous_;
};

}  // namespace korvane
