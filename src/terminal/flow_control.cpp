/*
 * Translates between the flow control choice and a device block's flag bits, reading and writing
 * through the same masks.
 */
#include "terminal/flow_control.h"

namespace korvane {
namespace {

constexpr uint8_t kHardware1 = DCB_F1_OUTX_CTS_FLOW;
constexpr uint8_t kHardware2 = DCB_F2_RTS_FLOW;
constexpr uint8_t kSoftware2 = DCB_F2_OUTX | DCB_F2_INX;
constexpr char kXon = 0x11;
constexpr char kXoff = 0x13;

}  // namespace

FlowControl FlowControlOf(const DeviceBlock& block) {
  // Any one bit is enough, so a block with only the RTS flag, or with hardware and software flags
  // together, reads as RtsCts.
  if ((block.Flags1 & kHardware1) != 0 || (block.Flags2 & kHardware2) != 0)
    return FlowControl::RtsCts;
  if ((block.Flags2 & kSoftware2) != 0) return FlowControl::XonXoff;
  return FlowControl::None;
}

void SetFlowControl(DeviceBlock& block, FlowControl flow) {
  // Clearing both groups first means each case only adds its own bits, and None needs nothing
  // further.
  block.Flags1 = static_cast<uint8_t>(block.Flags1 & ~kHardware1);
  block.Flags2 = static_cast<uint8_t>(block.Flags2 & ~(kHardware2 | kSoftware2));
  switch (flow) {
    case FlowControl::RtsCts:
      block.Flags1 = static_cast<uint8_t>(block.Flags1 | kHardware1);
      block.Flags2 = static_cast<uint8_t>(block.Flags2 | kHardware2);
      break;
    case FlowControl::XonXoff:
      block.Flags2 = static_cast<uint8_t>(block.Flags2 | kSoftware2);
      // Only a zero is replaced, so a character already chosen survives.
      if (block.XonChar == 0) block.XonChar = kXon;
      if (block.XoffChar == 0) block.XoffChar = kXoff;
      break;
    case FlowControl::None:
      break;
  }
}

}  // namespace korvane
