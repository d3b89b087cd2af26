// The receiving side of an XMODEM transfer: "C" up to four times, then one NAK for the
// checksum mode, then block after block (up to 4 reads each) until EOT. The first EOT is
// answered with NAK and the one the sender repeats with ACK, so a single stray EOT (a damaged
// SOH) cannot end a transfer early.
#pragma once

#include <cstdint>

#include "transfer/block_transfer.h"
#include "transfer/paketo.h"

namespace korvane {

// Receives into the file of `transfer` over port; returns 0 or a result code
// (transfer_result.h).
int16_t ReceiveFile(BlockTransfer& transfer, uint8_t port, TransferCallback callback);

}  // namespace korvane
