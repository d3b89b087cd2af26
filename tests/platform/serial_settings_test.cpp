#include "platform/serial_settings.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/line_rate.h"

namespace korvane {
namespace {

DeviceBlock Block(uint8_t size, uint8_t parity, uint8_t stop, uint8_t flags1 = 0,
                  uint8_t flags2 = 0) {
  DeviceBlock dcb;
  std::memset(&dcb, 0, sizeof dcb);
  dcb.BaudRate = 9600;
  dcb.ByteSize = size;
  dcb.Parity = parity;
  dcb.StopBits = stop;
  dcb.Flags1 = flags1;
  dcb.Flags2 = flags2;
  dcb.XonChar = 0x11;
  dcb.XoffChar = 0x13;
  return dcb;
}

// Two termios hold the same settings: compared member by member, as the struct has padding.
bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && a.c_line == b.c_line &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

termios RawTermios() {
  termios t{};
  MakeRaw(t);
  return t;
}

// The framing a pseudo-terminal cannot keep (it forces 8 bits, no parity): checked on termios.
TEST(SerialSettings, FramingAndFlowControlMapOntoTermios) {
  constexpr tcflag_t kFraming = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;
  struct Case {
    DeviceBlock dcb;
    tcflag_t cflag;
    tcflag_t iflag;  // of IXON | IXOFF
  };
  const Case cases[] = {
      {Block(8, 0, 0), CS8, 0},
      {Block(7, 2, 0), CS7 | PARENB, 0},
      {Block(7, 1, 2), CS7 | PARENB | PARODD | CSTOPB, 0},
      {Block(6, 3, 0), CS6 | PARENB | PARODD | CMSPAR, 0},
      {Block(5, 4, 1), CS5 | PARENB | CMSPAR | CSTOPB, 0},
      {Block(8, 0, 0, DCB_F1_OUTX_CTS_FLOW), CS8 | CRTSCTS, 0},
      {Block(8, 0, 0, 0, DCB_F2_RTS_FLOW), CS8 | CRTSCTS, 0},
      {Block(8, 0, 0, DCB_F1_OUTX_DSR_FLOW, DCB_F2_DTR_FLOW), CS8, 0},
      {Block(8, 0, 0, 0, DCB_F2_OUTX), CS8, IXON},
      {Block(8, 0, 0, 0, DCB_F2_OUTX | DCB_F2_INX), CS8, IXON | IXOFF},
  };
  for (const Case& c : cases) {
    termios t = RawTermios();
    t.c_cflag |= CSTOPB | CRTSCTS | PARENB;  // leftovers a block must clear
    t.c_iflag |= IXON | IXOFF;
    ASSERT_EQ(ApplyDeviceBlock(c.dcb, t), 0);
    SCOPED_TRACE(testing::Message()
                 << int(c.dcb.ByteSize) << int(c.dcb.Parity) << int(c.dcb.StopBits) << " "
                 << int(c.dcb.Flags1) << "/" << int(c.dcb.Flags2));
    EXPECT_EQ(t.c_cflag & kFraming, c.cflag);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), c.iflag);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
    EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B9600));
    // Raw mode survives every block.
    EXPECT_NE(t.c_iflag & PARMRK, 0u);
    EXPECT_EQ(t.c_iflag & (ISTRIP | ICRNL), 0u);

    // Read back, the mapped fields agree.
    DeviceBlock back = DeviceBlockFromTermios(t, 20000);
    EXPECT_EQ(+back.BaudRate, 9600);
    EXPECT_EQ(+back.ByteSize, c.dcb.ByteSize);
    EXPECT_EQ(+back.Parity, c.dcb.Parity);
    EXPECT_EQ(+back.StopBits, c.dcb.StopBits ? 2 : 0);
  }
}

// Parity is checked (INPCK) only when the block's fParity flag asks for it, whatever parity
// the line carries; the in-band marks (PARMRK) stay on for framing errors and breaks.
TEST(SerialSettings, ParityCheckingFollowsTheParityFlag) {
  struct Case {
    uint8_t parity;
    uint8_t flags1;
    bool checked;
  };
  const Case cases[] = {
      {2, 0, false},
      {2, DCB_F1_PARITY, true},
      {1, DCB_F1_BINARY, false},
      {1, DCB_F1_BINARY | DCB_F1_PARITY, true},
      {0, DCB_F1_PARITY, true},
      {0, 0, false},
  };
  EXPECT_EQ(RawTermios().c_iflag & INPCK, 0u);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.parity) << " " << int(c.flags1));
    termios t = RawTermios();
    t.c_iflag |= c.checked ? 0 : INPCK;  // a leftover the block must clear
    ASSERT_EQ(ApplyDeviceBlock(Block(7, c.parity, 0, c.flags1), t), 0);
    EXPECT_EQ((t.c_iflag & INPCK) != 0, c.checked);
    EXPECT_NE(t.c_iflag & PARMRK, 0u);
    EXPECT_EQ(t.c_iflag & (IGNPAR | IGNBRK | BRKINT), 0u);
    EXPECT_EQ((DeviceBlockFromTermios(t, 20000).Flags1 & DCB_F1_PARITY) != 0, c.checked);
  }
}

TEST(SerialSettings, XonXoffCharactersAndDefaults) {
  termios t = RawTermios();
  DeviceBlock dcb = Block(8, 0, 0, 0, DCB_F2_OUTX);
  dcb.XonChar = 'Q';
  dcb.XoffChar = 'S';
  ASSERT_EQ(ApplyDeviceBlock(dcb, t), 0);
  EXPECT_EQ(t.c_cc[VSTART], 'Q');
  EXPECT_EQ(t.c_cc[VSTOP], 'S');

  termios bare = RawTermios();
  bare.c_cc[VSTART] = bare.c_cc[VSTOP] = 0;
  cfsetospeed(&bare, B1200);
  DeviceBlock fresh = DeviceBlockFromTermios(bare, 20000);
  EXPECT_EQ(+fresh.BaudRate, 1200);
  EXPECT_EQ(+fresh.XonChar, 0x11);
  EXPECT_EQ(+fresh.XoffChar, 0x13);
  EXPECT_EQ(+fresh.XonLim, 5000);
  EXPECT_EQ(+fresh.XoffLim, 5000);
  EXPECT_EQ(fresh.Flags1, DCB_F1_BINARY);
  EXPECT_EQ(fresh.Flags2, 0);
}

// The field holds a rate below the codes as itself and 115200 by its code; every other rate is
// DCB_RATE_OTHER. A rate termios has a constant for is set in the settings; any other one
// leaves their speed to be set on the tty as a rate of its own.
TEST(SerialSettings, RatesMapOntoTheFieldAndOntoTermiosSpeeds) {
  struct Case {
    uint32_t rate;
    uint16_t field;
    speed_t speed;  // B0: none, set on the tty apart
  };
  const Case cases[] = {
      {50, 50, B50},
      {9600, 9600, B9600},
      {57600, 57600, B57600},
      {14400, 14400, B0},
      {0xFEFF, 0xFEFF, B0},
      {0xFF00, DCB_RATE_OTHER, B0},
      {115200, DCB_RATE_115200, B115200},
      {74880, DCB_RATE_OTHER, B0},
      {230400, DCB_RATE_OTHER, B230400},
      {250000, DCB_RATE_OTHER, B0},
      {4000000, DCB_RATE_OTHER, B4000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    EXPECT_EQ(RateField(c.rate), c.field);
    EXPECT_EQ(SpeedForRate(c.rate), c.speed);
    if (c.speed != B0) EXPECT_EQ(RateForSpeed(c.speed), c.rate);
    if (c.field != DCB_RATE_OTHER) EXPECT_EQ(BitsPerSecond(c.field), c.rate);

    termios t = RawTermios();
    const speed_t before = cfgetospeed(&t);
    ASSERT_EQ(ApplyDeviceBlock(Block(8, 0, 0), c.rate, t), 0);
    EXPECT_EQ(cfgetospeed(&t), c.speed != B0 ? c.speed : before);
  }
  // The codes hold no rate; a tty at a rate of its own reports the code for one.
  EXPECT_EQ(BitsPerSecond(DCB_RATE_OTHER), 0u);
  EXPECT_EQ(BitsPerSecond(0xFF10), 0u);
  termios other = RawTermios();
  constexpr tcflag_t kOtherRate = 0010000;  // the kernel's BOTHER, which glibc does not name
  other.c_cflag = (other.c_cflag & ~static_cast<tcflag_t>(CBAUD)) | kOtherRate;
  EXPECT_EQ(+DeviceBlockFromTermios(other, 20000).BaudRate, DCB_RATE_OTHER);

  termios t = RawTermios();
  const termios before = t;
  for (uint32_t bad : {0u, 4000001u}) {
    EXPECT_EQ(ApplyDeviceBlock(Block(8, 0, 0), bad, t), IE_BAUDRATE) << bad;
    EXPECT_TRUE(SameSettings(t, before));
  }
  DeviceBlock code = Block(8, 0, 0);
  code.BaudRate = DCB_RATE_OTHER;  // the block alone cannot say which rate
  EXPECT_EQ(ApplyDeviceBlock(code, t), IE_BAUDRATE);
  EXPECT_TRUE(SameSettings(t, before));
}

}  // namespace
}  // namespace korvane
