#include "transfer/receive_file.h"

#include "transfer/control_bytes.h"
#include "transfer/port_io.h"
#include "transfer/protocol_limits.h"
#include "transfer/send_file.h"
#include "transfer/transfer_result.h"

namespace korvane {

int16_t ReceiveFile(BlockTransfer& transfer, uint8_t port, TransferCallback callback) {
  const int16_t timedOut = Code(TransferResult::TimedOut);
  uint8_t byte = 0;

  // Handshake: "C" at most four times, then one NAK asking for the checksum mode.
  if (!WriteByte(port, CRC_START)) return timedOut;
  bool started = false;
  for (int32_t attempts = kCrcRequests;;) {
    if (WaitForByte(kBlockStartPatience, {SOH}, port, byte)) {
      started = true;
      transfer.SetCrcMode(true);
      break;
    }
    if (CountDown(attempts) <= 0) break;
    if (!callback(PAKETO_PROGRESS_SYNCHRONISING)) return SendAbort(port);
    if (!WriteByte(port, CRC_START)) return timedOut;
  }
  if (!started) {
    if (!WriteByte(port, NAK)) return timedOut;
    if (!WaitForByte(kBlockStartPatience, {SOH}, port, byte)) return timedOut;
    transfer.SetCrcMode(false);
  }
  if (!callback(ModeProgress(transfer.CrcMode()))) return SendAbort(port);

  // Each turn starts with the SOH of a block, or an EOT, already taken from the line.
  bool endAnnounced = false;
  for (;;) {
    if (byte == EOT) {
      if (endAnnounced) return WriteByte(port, ACK) ? Code(TransferResult::Success) : timedOut;
      // One EOT may be a damaged SOH: it is answered with NAK, and only the EOT the sender
      // repeats then ends the transfer.
      endAnnounced = true;
      if (!WriteByte(port, NAK)) return timedOut;
      if (!WaitForByte(kBlockStartPatience, {SOH, EOT}, port, byte)) return timedOut;
      continue;
    }
    endAnnounced = false;
    bool good = false;
    bool bodyFollows = true;
    for (int32_t reads = kBlockReads;;) {
      if (bodyFollows && transfer.ReceiveBuffer() == transfer.BufferSize() && transfer.CheckBlock()) {
        good = true;
        break;
      }
      if (CountDown(reads) <= 0) break;
      if (!WriteByte(port, NAK)) return timedOut;
      // The sender repeats the whole block, SOH first: take the SOH the same way as before
      // the first block, so the next read starts at the body.
      bodyFollows = WaitForByte(kBlockStartPatience, {SOH}, port, byte);
    }
    if (!good) return timedOut;
    // A stop at this block gets no ACK; the block is kept all the same.
    if (!callback(BlockProgress(transfer.BlocksDone()))) {
      if (!transfer.WriteBlock()) return Code(TransferResult::BlockNotWritten);
      return SendAbort(port);
    }
    // The block has been verified: its ACK goes before it is written to the file, so the
    // sender is already on its way with the next block while this one is stored. A block that
    // cannot be stored still ends the transfer with 259; the sender then waits in vain for
    // the next answer.
    const bool acknowledged = WriteByte(port, ACK);
    if (!transfer.WriteBlock()) return Code(TransferResult::BlockNotWritten);
    if (!acknowledged) return timedOut;
    if (!WaitForByte(kBlockStartPatience, {SOH, EOT}, port, byte)) return timedOut;
  }
}

}  // namespace korvane
