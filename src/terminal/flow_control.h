// The flow control the user picks for the port, and how it maps onto the device control block's
// flags as the comm driver reads them: RTS/CTS is the CTS output flow with the RTS handshake
// (CRTSCTS), XON/XOFF the two software flow flags (IXON and IXOFF with the block's characters).
#pragma once

#include <cstdint>

#include "platform/comm.h"

namespace korvane {

enum class FlowControl : uint8_t { None, RtsCts, XonXoff };

// What the block's flags say: RTS/CTS when either hardware flag is set, else XON/XOFF when
// either software flag is, else none.
FlowControl FlowControlOf(const DeviceBlock& block);

// Sets the flags for `flow` and clears those of the others; XON and XOFF get their usual
// characters (0x11, 0x13) where the block has none. Every other bit stays.
void SetFlowControl(DeviceBlock& block, FlowControl flow);

}  // namespace korvane
