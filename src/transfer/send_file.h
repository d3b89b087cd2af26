// The sending side of an XMODEM transfer: start handshake ("C" for CRC, NAK for the checksum),
// block after block with up to 5 attempts each, then EOT with up to 5 attempts.
#pragma once

#include <cstdint>

#include "transfer/block_transfer.h"
#include "transfer/paketo.h"

namespace korvane {

// Sends the file of `transfer` over port; returns 0 or a result code (transfer_result.h), or
// 100 (after the abort sequence) when the file could not be read.
int16_t SendFile(BlockTransfer& transfer, uint8_t port, TransferCallback callback);

// The most blocks a progress value reports.
constexpr uint32_t kMaxBlockProgress = 32767;

// The progress value reported after `blocks` blocks: the count, held at kMaxBlockProgress so
// that it never turns into one of the handshake values or 0.
int16_t BlockProgress(uint32_t blocks);

// The progress value that reports the mode agreed on: CRC or checksum.
int16_t ModeProgress(bool crc);

}  // namespace korvane
