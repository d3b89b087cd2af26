// The port's own lines from the menu, on a pseudo-terminal (no break line and no modem lines to
// hold, where a dropped DTR shows as the speed 0) and without a usable port.

#include "shell/commands/line_signal_commands.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "platform/comm.h"
#include "support/comm_configuration_scope.h"
#include "support/manual_clock.h"
#include "support/recording_menu_items.h"

namespace korvane {
namespace {

class LineSignalCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[128];
    ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, nullptr), 0);
    ports_.SetPort(1, name);
    session_.CommId = OpenComm("COM1", 1024, 1024);
    ASSERT_GE(session_.CommId, 0);
    session_.PortOpened = true;
    commands_.Register(table_);
  }
  void TearDown() override {
    if (session_.CommId >= 0) CloseComm(session_.CommId);
    ::close(master_);
    ::close(slave_);
  }
  speed_t FarSpeed() const {
    termios t{};
    tcgetattr(master_, &t);
    return cfgetospeed(&t);
  }

  testing::CommConfigurationScope ports_;
  int master_ = -1;
  int slave_ = -1;
  SessionState session_;
  MainWindowState state_;
  testing::RecordingMenuItems items_;
  MenuState menu_{items_};
  testing::ManualClock clock_;
  CommandTable table_;
  LineSignalCommands commands_{{session_, state_, menu_, clock_}};
};

TEST_F(LineSignalCommandsTest, DtrAndRtsToggleWithTheirCheckMarks) {
  EXPECT_EQ(items_.Checked(Command::Dtr), true);
  EXPECT_EQ(items_.Checked(Command::Rts), true);
  const speed_t raised = FarSpeed();
  ASSERT_NE(raised, static_cast<speed_t>(B0));

  ASSERT_TRUE(table_.Run(Command::Dtr));
  EXPECT_EQ(items_.Checked(Command::Dtr), false);
  EXPECT_EQ(FarSpeed(), static_cast<speed_t>(B0)) << "DTR dropped";
  ASSERT_TRUE(table_.Run(Command::Rts));
  EXPECT_EQ(items_.Checked(Command::Rts), false);
  ASSERT_TRUE(table_.Run(Command::Dtr));
  EXPECT_EQ(items_.Checked(Command::Dtr), true);
  EXPECT_EQ(FarSpeed(), raised);

  // Without a usable port nothing changes, and the marks stay as they were.
  session_.PortFailed = true;
  ASSERT_TRUE(table_.Run(Command::Dtr));
  ASSERT_TRUE(table_.Run(Command::Rts));
  EXPECT_EQ(items_.Checked(Command::Dtr), true);
  EXPECT_EQ(items_.Checked(Command::Rts), false);
  EXPECT_EQ(FarSpeed(), raised);

  // The same port: the marks stay; a port opened anew has both lines raised.
  commands_.FollowPort();
  EXPECT_EQ(items_.Checked(Command::Rts), false);
  session_.PortFailed = false;
  CloseComm(session_.CommId);
  session_.CommId = OpenComm("COM1", 1024, 1024);
  ASSERT_GE(session_.CommId, 0);
  ++session_.PortOpenings;  // as the serial link counts its opens
  commands_.FollowPort();
  EXPECT_EQ(items_.Checked(Command::Rts), true);
  EXPECT_EQ(items_.Checked(Command::Dtr), true);
}

// A break holds the line for its time on the clock; a pseudo-terminal takes it without a line
// to hold, and the port works on. While a sending job has the line, or without a port, no
// break goes out.
TEST_F(LineSignalCommandsTest, ABreakWaitsItsTimeExceptWhileTheLineIsTaken) {
  const uint32_t before = clock_.Now();
  ASSERT_TRUE(table_.Run(Command::SendBreak));
  EXPECT_GE(clock_.Now() - before, kBreakMilliseconds);
  const char typed[] = "at\r";
  EXPECT_EQ(WriteComm(session_.CommId, typed, 3), 3);
  char got[3] = {};
  for (int i = 0; i < 3;) {
    const ssize_t n = ::read(master_, got + i, sizeof got - static_cast<size_t>(i));
    ASSERT_GT(n, 0);
    i += static_cast<int>(n);
  }
  EXPECT_EQ(std::string(got, 3), "at\r");

  state_.UploadRunning = true;  // a sending job
  const uint32_t during = clock_.Now();
  ASSERT_TRUE(table_.Run(Command::SendBreak));
  EXPECT_EQ(clock_.Now(), during);
}

}  // namespace
}  // namespace korvane
