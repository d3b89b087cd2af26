/*
 * Checks how receive errors on a serial line become CE_ bits, from two sources: the difference
 * between two readings of the driver's counters, and the marks found among received bytes. In both
 * cases the device block decides whether parity errors are reported. Each test runs a table of
 * cases and lets Block build the device block for each row.
 */
#include "platform/line_errors.h"

#include <gtest/gtest.h>

#include <cstring>

namespace korvane {
namespace {

// Parity and the checking of it are set apart, so a row can ask for checking on a line without a
// parity bit. A line with parity gets 7 data bits, one without gets 8; the remaining fields are
// zero.
DeviceBlock Block(uint8_t parity, bool checkParity) {
  DeviceBlock dcb;
  std::memset(&dcb, 0, sizeof dcb);
  dcb.ByteSize = parity ? 7 : 8;
  dcb.Parity = parity;
  dcb.Flags1 = DCB_F1_BINARY | (checkParity ? DCB_F1_PARITY : 0);
  return dcb;
}

// Parity errors count only while the block checks parity; framing errors, breaks and overruns
// always do.
TEST(LineErrors, CountersGiveParityErrorsOnlyWhenParityIsChecked) {
  struct Case {
    const char* what;
    // The increase since the first reading, not a total.
    serial_icounter_struct change;
    bool check;
    uint16_t errors;
  };
  auto counts = [](int frame, int parity, int brk, int overrun, int buf_overrun) {
    serial_icounter_struct c{};
    c.frame = frame;
    c.parity = parity;
    c.brk = brk;
    c.overrun = overrun;
    c.buf_overrun = buf_overrun;
    return c;
  };
  // A break also counts as a framing error, so its row expects both bits.
  const Case cases[] = {
      {"nothing", counts(0, 0, 0, 0, 0), true, 0},
      {"parity, checked", counts(0, 3, 0, 0, 0), true, CE_RXPARITY},
      {"parity, not checked", counts(0, 3, 0, 0, 0), false, 0},
      {"framing", counts(1, 0, 0, 0, 0), false, CE_FRAME},
      {"break", counts(0, 0, 1, 0, 0), false, CE_BREAK | CE_FRAME},
      {"overrun", counts(0, 0, 0, 2, 0), false, CE_OVERRUN},
      {"buffer overrun", counts(0, 0, 0, 0, 1), false, CE_OVERRUN},
      {"all, not checked", counts(1, 1, 1, 1, 1), false, CE_FRAME | CE_BREAK | CE_OVERRUN},
      {"all, checked", counts(1, 1, 1, 1, 1), true, CE_FRAME | CE_BREAK | CE_OVERRUN | CE_RXPARITY},
  };
  // Starting from totals above zero shows that the difference counts: judged by totals, the row
  // "nothing" would report errors.
  serial_icounter_struct before = counts(10, 20, 30, 40, 50);
  for (const Case& c : cases) {
    serial_icounter_struct now = before;
    now.frame += c.change.frame;
    now.parity += c.change.parity;
    now.brk += c.change.brk;
    now.overrun += c.change.overrun;
    now.buf_overrun += c.change.buf_overrun;
    EXPECT_EQ(ErrorsFromCounters(before, now, Block(2, c.check)), c.errors) << c.what;
  }
}

// A marked byte is a parity error only on a line with a parity bit whose parity is checked;
// otherwise it can only be a framing error. A marked 0 is a break.
TEST(LineErrors, MarksGiveParityErrorsOnlyWhenParityIsChecked) {
  struct Case {
    const char* what;
    // First the number of marked bytes, then the number of marked zeros.
    ReceiveMarks marks;
    uint8_t parity;
    bool check;
    uint16_t errors;
  };
  const Case cases[] = {
      {"no marks", {0, 0}, 2, true, 0},
      {"marked byte, parity checked", {1, 0}, 2, true, CE_RXPARITY},
      {"marked byte, parity not checked", {1, 0}, 2, false, CE_FRAME},
      {"marked byte, no parity bit", {1, 0}, 0, true, CE_FRAME},
      {"marked 0", {0, 1}, 2, true, CE_FRAME | CE_BREAK},
      {"both, not checked", {2, 1}, 1, false, CE_FRAME | CE_BREAK},
      {"both, checked", {2, 1}, 1, true, CE_RXPARITY | CE_FRAME | CE_BREAK},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ErrorsFromMarks(c.marks, Block(c.parity, c.check)), c.errors) << c.what;
}

}  // namespace
}  // namespace korvane
