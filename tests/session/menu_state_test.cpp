#include "session/menu_state.h"

#include <gtest/gtest.h>

#include "support/recording_menu_items.h"

namespace korvane {
namespace {

using testing::RecordingMenuItems;

TEST(MenuStateTest, RulesTouchOnlyTheirItems) {
  RecordingMenuItems menu;
  ApplyInitialMenuState(menu);
  EXPECT_EQ(menu.Enabled(Command::Capture), false);
  EXPECT_EQ(menu.Enabled(Command::HangUp), false);
  EXPECT_EQ(menu.Enabled(Command::Directory), std::nullopt);

  ApplyPortMenuState(menu, false);
  EXPECT_EQ(menu.Enabled(Command::Directory), false);
  EXPECT_EQ(menu.Enabled(Command::Dial), false);
  ApplyPortMenuState(menu, true);
  EXPECT_EQ(menu.Enabled(Command::Directory), true);
  EXPECT_EQ(menu.Enabled(Command::Dial), true);

  ApplyLocalEchoCheck(menu, true);
  EXPECT_EQ(menu.Checked(Command::LocalEcho), true);
  ApplyLocalEchoCheck(menu, false);
  EXPECT_EQ(menu.Checked(Command::LocalEcho), false);

  ApplyCaptureItem(menu, true);
  EXPECT_EQ(menu.Enabled(Command::Capture), true);
  EXPECT_EQ(menu.Checked(Command::Capture), true);
  ApplyCaptureItem(menu, false);
  EXPECT_EQ(menu.Enabled(Command::Capture), false);
  EXPECT_EQ(menu.Checked(Command::Capture), false);
}

}  // namespace
}  // namespace korvane
