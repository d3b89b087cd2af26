// The receiving side of an XMODEM transfer: "C" up to four times, then one NAK for the
// checksum mode, then block after block (up to 4 reads each) until EOT. A block starts with
// SOH (128 data bytes) or STX (1024, XMODEM-1K); the sender may mix them. The first EOT is
// answered with NAK and the one the sender repeats with ACK, so a single stray EOT (a damaged
// SOH) cannot end a transfer early.
//
// Bytes other than those awaited get no answer, except while the next block is awaited after
// an ACK: the first of them there is taken for a block whose SOH was damaged and gets one NAK.
#pragma once

#include <cstdint>

#include "transfer/block_transfer.h"
#include "transfer/paketo.h"
#include "transfer/send_file.h"
#include "transfer/transfer_line.h"

namespace korvane {

// Receives into the file of `transfer` over the line; returns 0 or a result code
// (transfer_result.h). A stop asked for on the line, like a callback that answers false, ends
// it with the abort sequence and 261.
int16_t ReceiveFile(BlockTransfer& transfer, TransferLine& line, const BlockCallback& callback);

}  // namespace korvane
