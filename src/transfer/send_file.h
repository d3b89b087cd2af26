// The sending side of an XMODEM transfer: start handshake ("C" for CRC, NAK for the checksum),
// block after block with up to 5 attempts each, then EOT with up to 5 attempts.
//
// The sender answers nothing but what it waits for: bytes other than the receiver's start
// request, ACK or NAK get no reply. While it waits for the answer to EOT, only a NAK or a
// time-out costs an attempt, and a time-out after other bytes ends the transfer (258) without
// another EOT. Before rx has started and after it has left, the other side of the line is
// often a shell, in which a NAK is Ctrl-U and an EOT Ctrl-D; its prompt and its echo are no
// reason to send it anything.
#pragma once

#include <cstdint>
#include <functional>

#include "transfer/block_transfer.h"
#include "transfer/paketo.h"
#include "transfer/transfer_line.h"

namespace korvane {

// The progress callback of an XMODEM transfer: TRANSFER's callback, or an engine's adaptor
// that carries its own state.
using BlockCallback = std::function<bool(int16_t progress)>;

// Sends the file of `transfer` over the line; returns 0 or a result code (transfer_result.h),
// or 100 (after the abort sequence) when the file could not be read. A stop asked for on the
// line, like a callback that answers false, ends it with the abort sequence and 261.
int16_t SendFile(BlockTransfer& transfer, TransferLine& line, const BlockCallback& callback);

// The most blocks a progress value reports.
constexpr uint32_t kMaxBlockProgress = 32767;

// The progress value reported after `blocks` blocks: the count, held at kMaxBlockProgress so
// that it never turns into one of the handshake values or 0.
int16_t BlockProgress(uint32_t blocks);

// The progress value that reports the mode agreed on: CRC or checksum.
int16_t ModeProgress(bool crc);

}  // namespace korvane
