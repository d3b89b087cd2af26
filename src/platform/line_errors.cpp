// Receive errors from counters and marks.

#include "platform/line_errors.h"

namespace korvane {
namespace {

bool ChecksParity(const DeviceBlock& block) {
  return (block.Flags1 & DCB_F1_PARITY) != 0;
}

}  // namespace

uint16_t ErrorsFromCounters(const serial_icounter_struct& before, const serial_icounter_struct& now,
                            const DeviceBlock& block) {
  uint16_t errors = 0;
  if (now.frame != before.frame) errors |= CE_FRAME;
  if (now.parity != before.parity && ChecksParity(block)) errors |= CE_RXPARITY;
  // The line shows a break as a framing error too, and the program knows it as both.
  if (now.brk != before.brk) errors |= CE_BREAK | CE_FRAME;
  if (now.overrun != before.overrun || now.buf_overrun != before.buf_overrun) errors |= CE_OVERRUN;
  return errors;
}

uint16_t ErrorsFromMarks(const ReceiveMarks& marks, const DeviceBlock& block) {
  uint16_t errors = 0;
  if (marks.errors) errors |= ChecksParity(block) && block.Parity != 0 ? CE_RXPARITY : CE_FRAME;
  if (marks.zeros) errors |= CE_FRAME | CE_BREAK;
  return errors;
}

}  // namespace korvane
