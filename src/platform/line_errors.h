// The receive errors a port reports (CE_* bits) from what the terminal driver tells about
// damaged bytes: its error counters (TIOCGICOUNT, where the device keeps them) or, without
// them, the in-band marks. Parity errors count only when the port's block asks for parity
// checking (fParity, Flags1 & DCB_F1_PARITY): a line whose parity nobody checks is not in
// error for it. Framing errors, breaks and overruns always count.
#pragma once

#include <linux/serial.h>

#include <cstdint>

#include "platform/comm.h"
#include "platform/parity_mark_decoder.h"

namespace korvane {

// The errors the change of the driver's counters from `before` to `now` stands for.
uint16_t ErrorsFromCounters(const serial_icounter_struct& before, const serial_icounter_struct& now,
                            const DeviceBlock& block);

// The errors the marks of one read stand for. A marked 0 is a break (or a framing error on a
// 0 byte); any other marked byte a parity error when the block checks parity on a line with a
// parity bit, else a framing error.
uint16_t ErrorsFromMarks(const ReceiveMarks& marks, const DeviceBlock& block);

}  // namespace korvane
