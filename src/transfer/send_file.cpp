#include "transfer/send_file.h"

#include <algorithm>

#include "transfer/control_bytes.h"
#include "transfer/port_io.h"
#include "transfer/protocol_limits.h"
#include "transfer/transfer_result.h"

namespace korvane {

int16_t BlockProgress(uint32_t blocks) {
  return static_cast<int16_t>(std::min<uint32_t>(blocks, kMaxBlockProgress));
}

int16_t ModeProgress(bool crc) {
  return crc ? PAKETO_PROGRESS_CRC : PAKETO_PROGRESS_CHECKSUM;
}

int16_t SendFile(BlockTransfer& transfer, uint8_t port, TransferCallback callback) {
  const int16_t timedOut = Code(TransferResult::TimedOut);
  uint8_t byte = 0;

  // Handshake: the receiver asks with "C" (CRC) or NAK (checksum). The sender says nothing
  // meanwhile except the NAK answers WaitForByte gives to other bytes.
  int32_t attempts = kHandshakeWaits;
  while (!WaitForByte(kHandshakePatience, {CRC_START, NAK}, port, byte, StrayAnswer::Once)) {
    if (CountDown(attempts) <= 0) return timedOut;
    if (!callback(PAKETO_PROGRESS_SYNCHRONISING)) return SendAbort(port);
  }
  transfer.SetCrcMode(byte == CRC_START);
  if (!callback(ModeProgress(transfer.CrcMode()))) return SendAbort(port);

  for (;;) {
    if (!transfer.BuildBlock()) {
      if (transfer.IoError() != 0) {
        // The file could not be read: no EOT, which would let the receiver take a part for the
        // whole; the abort sequence instead, and the read error as result.
        SendAbort(port);
        return transfer.IoError();
      }
      break;  // no data byte was left
    }
    bool acknowledged = false;
    for (int32_t tries = kBlockAttempts; tries > 0 && !acknowledged; CountDown(tries)) {
      // SOH and body in one write: the receiver is woken once for the block, not once for its
      // first byte and again for the rest. A port that takes nothing is a dead port; one that
      // takes part of the block has spoilt this attempt.
      const int16_t sent = transfer.SendFrame();
      if (sent <= 0) return timedOut;
      if (sent == transfer.FrameSize() &&
          WaitForByte(kBlockAnswerPatience, {ACK, NAK}, port, byte, StrayAnswer::Once) &&
          byte == ACK)
        acknowledged = true;
    }
    if (!acknowledged) return Code(TransferResult::BlockNotAcknowledged);
    if (!callback(BlockProgress(transfer.BlocksDone()))) return SendAbort(port);
  }

  for (int32_t tries = kEndAttempts; tries > 0; CountDown(tries)) {
    if (!WriteByte(port, EOT)) return timedOut;
    if (WaitForByte(kEndAnswerPatience, {ACK, NAK}, port, byte, StrayAnswer::Once) && byte == ACK)
      return Code(TransferResult::Success);
  }
  return timedOut;
}

}  // namespace korvane
