// Resolving a dial target and connecting to it: blocking work, done on the modem's own thread,
// never on the program's. Every address the name resolves to (IPv4 or IPv6) is tried in turn
// until one answers; the time left is shared among the addresses still to try, so one that
// never answers cannot use up the whole wait. The dial can be given up at any moment between
// two steps of the connect (the wait on the socket watches a wake-up descriptor).
#pragma once

#include <chrono>
#include <functional>

#include "platform/modem/dial_string.h"
#include "platform/modem/hayes_modem.h"

namespace korvane {

struct DialResult {
  DialOutcome outcome = DialOutcome::Failed;
  // The connected, non-blocking socket when Connected (urgent data read inline); the caller
  // owns it.
  int socket = -1;
};

// Connects to `target` within `limit`. NotFound when the dial cannot start here: the name is
// unknown or cannot be looked up, or no socket can be made (no descriptor, no memory left), so
// the modem answers NO DIALTONE at once instead of a misleading NO CARRIER. `wake` is a descriptor
// that becomes readable when `stillWanted` should be asked again (it is asked at least every 100 ms
// as well); once it answers false the attempt ends with Failed and no socket. The name resolution
// itself cannot be interrupted: it ends within the resolver's own time-outs.
DialResult DialTcp(const DialTarget& target, std::chrono::milliseconds limit, int wake,
                   const std::function<bool()>& stillWanted);

}  // namespace korvane
