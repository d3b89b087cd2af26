// The driver's configuration: where a port's device comes from at start, and what the driver
// looks up once it is installed.

#include "platform/comm_configuration.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/profile.h"
#include "support/comm_configuration_scope.h"
#include "support/temp_directory.h"

namespace korvane {
namespace {

// A path given at start (command line or environment) comes first, then [Schnittstellen] of
// the profile, then the default.
TEST(CommConfigurationTest, GivenThenProfileThenDefault) {
  testing::TempDirectory home;
  const std::string ini = home.File("KORVANE.INI");
  const CommDevicePaths none = {"", ""};
  EXPECT_EQ(ReadCommConfiguration(ini, none), CommConfiguration{}) << "no profile yet";

  ASSERT_TRUE(WriteProfileString("Schnittstellen", "COM2", "/dev/ttyUSB0", ini));
  ASSERT_TRUE(WriteProfileString("Schnittstellen", "Tempo", "J", ini));
  ASSERT_TRUE(WriteProfileString("Rufnummern", "5550100", "localhost:2323", ini));
  const struct {
    CommDevicePaths given;
    CommDevicePaths expected;
  } cases[] = {
      {none, {"/dev/ttyS0", "/dev/ttyUSB0"}},
      {{"", "/dev/pts/77"}, {"/dev/ttyS0", "/dev/pts/77"}},
      {{"modem", ""}, {"modem", "/dev/ttyUSB0"}},
  };
  for (const auto& c : cases) {
    const CommConfiguration read = ReadCommConfiguration(ini, c.given);
    EXPECT_EQ(read.devices, c.expected) << c.given[0] << " " << c.given[1];
    EXPECT_TRUE(read.modem.pace);
    EXPECT_EQ(read.modem.numbers, (NumberMap{{"5550100", "localhost:2323"}}));
  }
}

// The names are COM1 and COM2 in any case; an empty path installed stands for the default.
TEST(CommConfigurationTest, ThePortNamesStandForTheInstalledDevices) {
  testing::CommConfigurationScope scope({{"modem", ""}, {}});
  EXPECT_EQ(CommDevicePath("COM1"), "modem");
  EXPECT_EQ(CommDevicePath("com2"), "/dev/ttyS1");
  for (const char* other : {"COM3", "COM", "COM10", "LPT1", "/dev/ttyS0", ""})
    EXPECT_EQ(CommDevicePath(other), "") << other;
}

}  // namespace
}  // namespace korvane
