#include "shell/commands/transfer_progress_route.h"

#include <utility>

namespace korvane {

namespace {
// The route of the transfer running now (see the header for why this is a single pointer).
TransferProgressRoute* current_route = nullptr;
}  // namespace

TransferProgressRoute::TransferProgressRoute(Receiver receiver, StopQuery stopQuery)
    : receiver_(std::move(receiver)), stopQuery_(std::move(stopQuery)), previous_(current_route) {
  current_route = this;
}

TransferProgressRoute::~TransferProgressRoute() {
  current_route = previous_;
}

bool TransferProgressRoute::Report(int16_t progress) {
  return current_route != nullptr && current_route->receiver_ && current_route->receiver_(progress);
}

bool TransferProgressRoute::StopRequested() {
  if (current_route == nullptr) return true;
  return current_route->stopQuery_ && current_route->stopQuery_();
}

}  // namespace korvane
