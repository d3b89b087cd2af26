// The start-up reading: the folders from the environment, the ports and the modem's settings
// from the environment and the profile in those folders.

#include "shell/start_configuration.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/profile.h"
#include "support/temp_directory.h"

namespace korvane {
namespace {

TEST(StartConfigurationTest, ThePortsComeFromTheEnvironmentElseFromTheProfileOfTheHome) {
  testing::TempDirectory home;
  const std::string ini = home.File("KORVANE.INI");
  ASSERT_TRUE(WriteProfileString("Schnittstellen", "COM1", "modem", ini));
  ASSERT_TRUE(WriteProfileString("Schnittstellen", "COM2", "/dev/ttyUSB0", ini));
  ASSERT_TRUE(WriteProfileString("Rufnummern", "5550100", "localhost:2323", ini));
  StartEnvironment environment;
  environment.folders = {home.Path(), home.File("data"), home.File("config"), home.File("user")};
  environment.ports = {"", "/dev/pts/9"};

  const StartConfiguration start = WorkOutStartConfiguration(environment);
  EXPECT_EQ(start.files.programDirectory, home.Path());
  EXPECT_EQ(start.files.profile, ini);
  EXPECT_EQ(start.comm.devices, (CommDevicePaths{"modem", "/dev/pts/9"}));
  EXPECT_EQ(start.comm.modem.numbers, (NumberMap{{"5550100", "localhost:2323"}}));
}

}  // namespace
}  // namespace korvane
