#include "session/menu_state.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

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

TEST(MenuStateTest, TheLinesUseGreysWhatWouldWriteToItAndGivesBackWhatTheItemsWant) {
  RecordingMenuItems items;
  MenuState menu(items);
  ApplyInitialMenuState(menu);     // "&Verbindung abbrechen" greyed
  menu.SetEnabled(Command::HangUp, true);  // off hook: it may end the call

  const Command lineItems[] = {Command::SendTextFile, Command::XmodemSend,
                               Command::XmodemReceive, Command::Dial, Command::Directory,
                               Command::HangUp};
  struct Case {
    LineUse use;
    std::vector<bool> enabled;  // of lineItems, in order
  };
  const Case cases[] = {
      {{.sendingJob = true}, {false, false, false, false, false, false}},
      {{.dialling = true}, {false, false, false, true, true, true}},
      {{}, {true, true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    menu.SetLineUse(c.use);
    for (size_t i = 0; i < std::size(lineItems); ++i) {
      EXPECT_EQ(items.Enabled(lineItems[i]), c.enabled[i])
          << static_cast<int>(lineItems[i]) << " job " << c.use.sendingJob << " dialling "
          << c.use.dialling;
    }
  }

  // What an item's rule says while the line is in use shows once the line is free; items the
  // line's use does not concern show at once.
  menu.SetLineUse({.sendingJob = true});
  ApplyPortMenuState(menu, true);
  menu.SetEnabled(Command::HangUp, false);
  ApplyCaptureItem(menu, true);
  EXPECT_EQ(items.Enabled(Command::Dial), false);
  EXPECT_EQ(items.Enabled(Command::Capture), true);
  EXPECT_EQ(items.Checked(Command::Capture), true);
  menu.SetLineUse({});
  EXPECT_EQ(items.Enabled(Command::Dial), true);
  EXPECT_EQ(items.Enabled(Command::Directory), true);
  EXPECT_EQ(items.Enabled(Command::HangUp), false);
}

TEST(MenuStateTest, KeptAwayAlsoCoversTheCommandsWithoutAnItem) {
  EXPECT_TRUE(KeptAway(Command::OffHook, {.sendingJob = true}));
  EXPECT_FALSE(KeptAway(Command::OffHook, {.dialling = true}));
  EXPECT_FALSE(KeptAway(Command::PortSettings, {.sendingJob = true, .dialling = true}));
  EXPECT_FALSE(KeptAway(Command::XmodemSend, {}));
}

}  // namespace
}  // namespace korvane
