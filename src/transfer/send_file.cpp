#include "transfer/send_file.h"

#include <algorithm>

#include "transfer/control_bytes.h"
#include "transfer/port_io.h"
#include "transfer/protocol_limits.h"
#include "transfer/transfer_result.h"

namespace korvane {

namespace {

// What came back after an EOT.
enum class EndAnswer {
  Ack,
  Nak,
  Nothing,     // no byte in time
  OthersOnly,  // bytes that are no answer, then no byte in time
};

// Waits for the answer to EOT, letting other bytes pass unanswered.
EndAnswer AwaitEndAnswer(TransferLine& line) {
  PollBudget budget(kEndAnswerPatience * kReadPatience);
  bool others = false;
  for (;;) {
    uint8_t byte = 0;
    if (ReadBytes(line, &byte, 1, budget) != 1) {
      return others ? EndAnswer::OthersOnly : EndAnswer::Nothing;
    }
    if (byte == ACK) return EndAnswer::Ack;
    if (byte == NAK) return EndAnswer::Nak;
    others = true;
  }
}

}  // namespace

int16_t BlockProgress(uint32_t blocks) {
  return static_cast<int16_t>(std::min<uint32_t>(blocks, kMaxBlockProgress));
}

int16_t ModeProgress(bool crc) {
  return crc ? PAKETO_PROGRESS_CRC : PAKETO_PROGRESS_CHECKSUM;
}

int16_t SendFile(BlockTransfer& transfer, TransferLine& line, const BlockCallback& callback) {
  const int16_t timedOut = Code(TransferResult::TimedOut);
  const uint8_t port = line.Port();
  uint8_t byte = 0;

  // Handshake: the receiver asks with "C" (CRC) or NAK (checksum); the sender says nothing
  // meanwhile.
  int32_t attempts = kHandshakeWaits;
  while (!WaitForByte(kHandshakePatience, {CRC_START, NAK}, line, byte, StrayAnswer::Ignore)) {
    if (line.StopRequested()) return SendAbort(port);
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
          WaitForByte(kBlockAnswerPatience, {ACK, NAK}, line, byte, StrayAnswer::Ignore) &&
          byte == ACK)
        acknowledged = true;
      if (line.StopRequested()) return SendAbort(port);
    }
    if (!acknowledged) return Code(TransferResult::BlockNotAcknowledged);
    if (!callback(BlockProgress(transfer.BlocksDone()))) return SendAbort(port);
  }

  // The answer to EOT: ACK ends the transfer; NAK, or no byte at all in time, asks for EOT
  // again. Other bytes are let pass: they are no reason to send anything, and a receiver
  // waiting for EOT sends none. When they came and then no answer did, what is on the line now
  // is no longer the receiver (rx has left, a shell prints its prompt: its ACK was lost as it
  // left, or damaged); no EOT goes after it then.
  for (int32_t tries = kEndAttempts; tries > 0; CountDown(tries)) {
    if (!WriteByte(port, EOT)) return timedOut;
    const EndAnswer answer = AwaitEndAnswer(line);
    if (line.StopRequested()) return SendAbort(port);
    if (answer == EndAnswer::Ack) return Code(TransferResult::Success);
    if (answer == EndAnswer::OthersOnly) return timedOut;
  }
  return timedOut;
}

}  // namespace korvane
