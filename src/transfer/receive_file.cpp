#include "transfer/receive_file.h"

#include "transfer/control_bytes.h"
#include "transfer/port_io.h"
#include "transfer/protocol_limits.h"
#include "transfer/send_file.h"
#include "transfer/transfer_result.h"

namespace korvane {

namespace {

// Waits for the SOH or STX of the first block. An EOT before it gets a NAK (a sender that ends
// before its first block has lost that block) and the wait goes on; other bytes get no answer:
// a NAK would ask a sender that has not started yet for the checksum mode.
bool AwaitFirstBlock(TransferLine& line, uint8_t& byte) {
  PollBudget budget(kBlockStartPatience * kReadPatience);
  for (;;) {
    if (!WaitForByte(budget, kBlockStartPatience, {SOH, STX, EOT}, line, byte, StrayAnswer::Ignore))
      return false;
    if (byte != EOT) return true;
    if (!WriteByte(line.Port(), NAK)) return false;
  }
}

}  // namespace

int16_t ReceiveFile(BlockTransfer& transfer, TransferLine& line, const BlockCallback& callback) {
  const int16_t timedOut = Code(TransferResult::TimedOut);
  const uint8_t port = line.Port();
  uint8_t byte = 0;

  // Handshake: "C" at most four times, then one NAK asking for the checksum mode.
  if (!WriteByte(port, CRC_START)) return timedOut;
  bool started = false;
  for (int32_t attempts = kCrcRequests;;) {
    if (AwaitFirstBlock(line, byte)) {
      started = true;
      transfer.SetCrcMode(true);
      break;
    }
    if (line.StopRequested()) return SendAbort(port);
    if (CountDown(attempts) <= 0) break;
    if (!callback(PAKETO_PROGRESS_SYNCHRONISING)) return SendAbort(port);
    if (!WriteByte(port, CRC_START)) return timedOut;
  }
  if (!started) {
    if (!WriteByte(port, NAK)) return timedOut;
    if (!AwaitFirstBlock(line, byte)) return line.StopRequested() ? SendAbort(port) : timedOut;
    transfer.SetCrcMode(false);
  }
  if (!callback(ModeProgress(transfer.CrcMode()))) return SendAbort(port);

  // Each turn starts with the SOH or STX of a block, or an EOT, already taken from the line.
  bool endAnnounced = false;
  for (;;) {
    if (byte == EOT) {
      if (endAnnounced) return WriteByte(port, ACK) ? Code(TransferResult::Success) : timedOut;
      // One EOT may be a damaged SOH: it is answered with NAK, and only the EOT the sender
      // repeats then ends the transfer. A sender repeats its EOT on its own, so other bytes
      // meanwhile get no answer.
      endAnnounced = true;
      if (!WriteByte(port, NAK)) return timedOut;
      if (!WaitForByte(kBlockStartPatience, {SOH, STX, EOT}, line, byte, StrayAnswer::Ignore)) {
        return line.StopRequested() ? SendAbort(port) : timedOut;
      }
      continue;
    }
    endAnnounced = false;
    transfer.ExpectBlock(byte);
    bool good = false;
    bool bodyFollows = true;
    for (int32_t reads = kBlockReads;;) {
      if (bodyFollows && transfer.ReceiveBuffer(line) == transfer.BufferSize() &&
          transfer.CheckBlock()) {
        good = true;
        break;
      }
      if (line.StopRequested()) return SendAbort(port);
      if (CountDown(reads) <= 0) break;
      if (!WriteByte(port, NAK)) return timedOut;
      // The sender repeats the whole block, SOH first: take the SOH the same way as before
      // the first block, so the next read starts at the body. The rest of the bad block may
      // still come meanwhile; the NAK just sent has asked for all that is needed.
      bodyFollows = WaitForByte(kBlockStartPatience, {SOH, STX}, line, byte, StrayAnswer::Ignore);
      if (bodyFollows) transfer.ExpectBlock(byte);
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
    // Other bytes here are most likely a block whose SOH was damaged: one NAK asks for it again.
    if (!WaitForByte(kBlockStartPatience, {SOH, STX, EOT}, line, byte, StrayAnswer::OneNak)) {
      return line.StopRequested() ? SendAbort(port) : timedOut;
    }
  }
}

}  // namespace korvane
