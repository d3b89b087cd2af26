// How often and how patiently each side of a transfer tries before it gives up. A wait with
// patience p lasts at most p times kReadPatience polls, and every read within it gives up after
// kReadPatience empty polls (port_io.h); in the one wait that answers stray bytes with a NAK,
// the patience is also the number of them it takes before it ends.
#pragma once

#include <cstdint>

namespace korvane {

// Receiver: "C" is sent this many times before the checksum mode is asked for with a NAK.
constexpr int32_t kCrcRequests = 4;
// Receiver: the patience of the wait for a block's SOH or for EOT.
constexpr int32_t kBlockStartPatience = 4;
// Receiver: reads of one block (the first and the repeats after a NAK) before it gives up.
constexpr int32_t kBlockReads = 4;

// Sender: waits for the receiver's "C" or NAK before it gives up, and their patience.
constexpr int32_t kHandshakeWaits = 10;
constexpr int32_t kHandshakePatience = 10;
// Sender: attempts at one block, and the patience of the wait for its ACK or NAK.
constexpr int32_t kBlockAttempts = 5;
constexpr int32_t kBlockAnswerPatience = 5;
// Sender: attempts at EOT, and the patience of the wait for its ACK.
constexpr int32_t kEndAttempts = 5;
constexpr int32_t kEndAnswerPatience = 1;

}  // namespace korvane
