// The modem status lines as the main window shows them.

#include "shell/modem_lines.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include "platform/comm.h"
#include "support/comm_configuration_scope.h"

namespace korvane {
namespace {

TEST(ModemLinesTest, EachLineIsLitByItsOwnBit) {
  using Lines = std::vector<ModemLine>;
  EXPECT_EQ(ModemLinesOf(0), (Lines{{"CD", false}, {"DSR", false}, {"CTS", false}, {"RI", false}}));
  EXPECT_EQ(ModemLinesOf(MS_RLSD_ON | MS_CTS_ON),
            (Lines{{"CD", true}, {"DSR", false}, {"CTS", true}, {"RI", false}}));
  EXPECT_EQ(ModemLinesOf(MS_DSR_ON | MS_RING_ON | 0x0F),
            (Lines{{"CD", false}, {"DSR", true}, {"CTS", false}, {"RI", true}}));
}

// A pseudo-terminal has no modem lines, and no port has none either: nothing to show.
TEST(ModemLinesTest, APseudoTerminalAndNoPortShowNone) {
  int master = -1;
  int slave = -1;
  char name[128];
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  testing::CommConfigurationScope ports;
  ports.SetPort(1, name);
  const int16_t id = OpenComm("COM1", 256, 256);
  ASSERT_GE(id, 0);
  EXPECT_TRUE(ReadModemLines(id).empty());
  CloseComm(id);
  EXPECT_TRUE(ReadModemLines(id).empty());
  EXPECT_TRUE(ReadModemLines(-1).empty());
  ::close(master);
  ::close(slave);
}

}  // namespace
}  // namespace korvane
