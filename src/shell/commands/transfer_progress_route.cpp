#include "shell/commands/transfer_progress_route.h"

#include <utility>

namespace korvane {

namespace {
// The route of the transfer running now (see the header for why this is a single pointer).
TransferProgressRoute* current_route = nullptr;
}  // namespace

TransferProgressRoute::TransferProgressRoute(Receiver receiver)
    : receiver_(std::move(receiver)), previous_(current_route) {
  current_route = this;
}

TransferProgressRoute::~TransferProgressRoute() {
  current_route = previous_;
}

bool TransferProgressRoute::Report(int16_t progress) {
  return current_route != nullptr && current_route->receiver_ &&
         current_route->receiver_(progress);
}

}  // namespace korvane
