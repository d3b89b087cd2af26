// The device control block and termios.

#include "platform/serial_settings.h"

#include <cstring>

#include "platform/line_rate.h"

namespace korvane {
namespace {

// Pairs a numeric line rate with its termios constant. SpeedForRate and RateForSpeed scan the same
// table in opposite directions, so a row added here serves both.
struct RateSpeed {
  uint32_t rate;
  speed_t speed;
};

// Every termios speed by its rate in bits per second (134 stands for 134.5).
constexpr RateSpeed kRates[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000}};

constexpr uint8_t kDefaultXon = 0x11;
constexpr uint8_t kDefaultXoff = 0x13;

}  // namespace

// B0 doubles as "no constant for this rate", which is unambiguous because the table has no row for
// B0.
speed_t SpeedForRate(uint32_t rate) {
  for (const RateSpeed& r : kRates)
    if (r.rate == rate) return r.speed;
  return B0;
}

// Gives 0 for B0 and for any speed outside the table; DeviceBlockFromTermios turns that into
// DCB_RATE_OTHER.
uint32_t RateForSpeed(speed_t speed) {
  for (const RateSpeed& r : kRates)
    if (r.speed == speed) return r.rate;
  return 0;
}

// Leaves the speed, stop bits and hardware flow control as they were; ApplyDeviceBlock sets those.
void MakeRaw(termios& t) {
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | IGNPAR | ISTRIP | INLCR | IGNCR | ICRNL |
                                      IXON | IXOFF | IXANY | IMAXBEL | IUCLC | INPCK);
  // With IGNPAR, IGNBRK, BRKINT and ISTRIP off, PARMRK puts line errors into the byte stream: a
  // break reads as FF 00 00, a bad byte X as FF 00 X, and a genuine FF as FF FF. Whoever reads the
  // tty has to undo this.
  t.c_iflag |= PARMRK;
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR);
  t.c_cflag |= CS8 | CREAD | CLOCAL;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
}

int16_t ApplyDeviceBlock(const DeviceBlock& dcb, termios& t) {
  return ApplyDeviceBlock(dcb, BitsPerSecond(dcb.BaudRate), t);
}

// All checks come before the first change and the edits go to a copy, so a refused block leaves t
// untouched. For a rate without a constant it still returns 0, with the old speed left in t.
int16_t ApplyDeviceBlock(const DeviceBlock& dcb, uint32_t rate, termios& t) {
  if (rate == 0 || rate > kMaxLineRate) return IE_BAUDRATE;
  const speed_t speed = SpeedForRate(rate);
  if (dcb.ByteSize < 5 || dcb.ByteSize > 8) return IE_BYTESIZE;
  if (dcb.Parity > 4 || dcb.StopBits > 2) return IE_DEFAULT;

  termios n = t;
  // A rate without a constant is set on the tty afterwards (SetOtherRate).
  if (speed != B0) {
    cfsetispeed(&n, speed);
    cfsetospeed(&n, speed);
  }
  n.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  n.c_cflag |= kSizes[dcb.ByteSize - 5];
  // Indexed by Parity: none, odd, even, mark, space. CMSPAR makes the parity bit fixed, and PARODD
  // then selects mark over space.
  static constexpr tcflag_t kParity[] = {0, PARENB | PARODD, PARENB, PARENB | CMSPAR | PARODD,
                                         PARENB | CMSPAR};
  n.c_cflag |= kParity[dcb.Parity];
  // One and a half stop bits (1) is what the line uses with CSTOPB at 5 data bits.
  if (dcb.StopBits != 0) n.c_cflag |= CSTOPB;
  // termios has one switch for both directions, so either flag turns on both, and
  // DeviceBlockFromTermios reports both.
  if ((dcb.Flags1 & DCB_F1_OUTX_CTS_FLOW) || (dcb.Flags2 & DCB_F2_RTS_FLOW)) n.c_cflag |= CRTSCTS;

  // Parity is checked only when the block asks for it: a line with a parity bit that nobody
  // checks passes its bytes on as received.
  n.c_iflag &= ~static_cast<tcflag_t>(INPCK);
  if (dcb.Flags1 & DCB_F1_PARITY) n.c_iflag |= INPCK;

  n.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  if (dcb.Flags2 & DCB_F2_OUTX) n.c_iflag |= IXON;
  if (dcb.Flags2 & DCB_F2_INX) n.c_iflag |= IXOFF;
  n.c_cc[VSTART] = static_cast<cc_t>(dcb.XonChar);
  n.c_cc[VSTOP] = static_cast<cc_t>(dcb.XoffChar);
  t = n;
  return 0;
}

// Not an exact inverse of ApplyDeviceBlock: StopBits 1 comes back as 2, since CSTOPB is all that
// termios keeps.
DeviceBlock DeviceBlockFromTermios(const termios& t, uint16_t inQueue) {
  DeviceBlock dcb;
  // Flags2 is only ORed into below, and Parity is set only under PARENB, so both rely on starting
  // at zero.
  std::memset(&dcb, 0, sizeof dcb);
  const uint32_t rate = RateForSpeed(cfgetospeed(&t));
  dcb.BaudRate = rate != 0 ? RateField(rate) : uint16_t{DCB_RATE_OTHER};
  switch (t.c_cflag & CSIZE) {
    case CS5:
      dcb.ByteSize = 5;
      break;
    case CS6:
      dcb.ByteSize = 6;
      break;
    case CS7:
      dcb.ByteSize = 7;
      break;
    default:
      dcb.ByteSize = 8;
      break;
  }
  if (t.c_cflag & PARENB) {
    bool odd = t.c_cflag & PARODD;
    dcb.Parity = (t.c_cflag & CMSPAR) ? (odd ? 3 : 4) : (odd ? 1 : 2);
  }
  dcb.StopBits = (t.c_cflag & CSTOPB) ? 2 : 0;
  dcb.Flags1 = DCB_F1_BINARY;
  if (t.c_iflag & INPCK) dcb.Flags1 |= DCB_F1_PARITY;
  if (t.c_cflag & CRTSCTS) {
    dcb.Flags1 |= DCB_F1_OUTX_CTS_FLOW;
    dcb.Flags2 |= DCB_F2_RTS_FLOW;
  }
  if (t.c_iflag & IXON) dcb.Flags2 |= DCB_F2_OUTX;
  if (t.c_iflag & IXOFF) dcb.Flags2 |= DCB_F2_INX;
  // A zero character counts as unset and reads as the usual XON or XOFF.
  dcb.XonChar = static_cast<char>(t.c_cc[VSTART] ? t.c_cc[VSTART] : kDefaultXon);
  dcb.XoffChar = static_cast<char>(t.c_cc[VSTOP] ? t.c_cc[VSTOP] : kDefaultXoff);
  // Both limits are a quarter of the receive queue, rounded down: 1024 gives 256, and a queue
  // under 4 gives 0.
  dcb.XonLim = static_cast<uint16_t>(inQueue / 4);
  dcb.XoffLim = static_cast<uint16_t>(inQueue / 4);
  return dcb;
}

}  // namespace korvane
