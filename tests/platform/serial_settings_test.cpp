#include "platform/serial_settings.h"

#include <gtest/gtest.h>

#include <cstring>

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

TEST(SerialSettings, RatesAreTheTermiosOnesThatFitSixteenBitsAnd115200ByItsCode) {
  for (uint16_t rate : {50, 110, 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600})
    EXPECT_EQ(RateForSpeed(SpeedForRate(rate)), rate);
  for (uint16_t rate : {0, 1, 2401, 14400, 56000, 65535, 0xC200 /* 115200's low 16 bits */})
    EXPECT_EQ(SpeedForRate(rate), static_cast<speed_t>(B0)) << rate;
  EXPECT_EQ(SpeedForRate(DCB_RATE_115200), static_cast<speed_t>(B115200));
  EXPECT_EQ(RateForSpeed(B115200), DCB_RATE_115200);
  EXPECT_EQ(RateForSpeed(B230400), 0);

  termios t = RawTermios();
  termios before = t;
  DeviceBlock bad = Block(8, 0, 0);
  bad.BaudRate = 14400;
  EXPECT_EQ(ApplyDeviceBlock(bad, t), IE_BAUDRATE);
  EXPECT_TRUE(SameSettings(t, before));
}

}  // namespace
}  // namespace korvane
