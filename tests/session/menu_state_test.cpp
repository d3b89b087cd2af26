#include "session/menu_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <map>
#include <vector>

#include "support/recording_menu_items.h"

namespace korvane {
namespace {

using testing::RecordingMenuItems;

// Each rule, and the items it shows (every other item stays untouched).
TEST(MenuStateTest, EachRuleShowsItsOwnItems) {
  using Items = std::map<Command, bool>;
  // The maps are compared as a whole, so an item touched without need fails the case just as a
  // missing one does.
  struct Case {
    const char* rule;
    std::function<void(MenuState&)> apply;
    Items enabled;
    Items checked;
  };
  const Case cases[] = {
      {"start",
       [](MenuState& m) { m.ShowInitial(); },
       {{Command::Capture, false}, {Command::HangUp, false}},
       {}},
      {"no port",
       [](MenuState& m) { m.SetPortUsable(false); },
       {{Command::Directory, false}, {Command::Dial, false}},
       {}},
      {"port",
       [](MenuState& m) { m.SetPortUsable(true); },
       {{Command::Directory, true}, {Command::Dial, true}},
       {}},
      {"off hook",
       [](MenuState& m) { m.SetLineTakenOffHook(true); },
       {{Command::HangUp, true}},
       {}},
      {"hung up",
       [](MenuState& m) { m.SetLineTakenOffHook(false); },
       {{Command::HangUp, false}},
       {}},
      {"editor open",
       [](MenuState& m) { m.SetEditorOpen(true); },
       {{Command::ScriptEditor, false}},
       {}},
      {"editor gone",
       [](MenuState& m) { m.SetEditorOpen(false); },
       {{Command::ScriptEditor, true}},
       {}},
      {"capture file named",
       [](MenuState& m) { m.SetCaptureFileNamed(true); },
       {{Command::Capture, true}},
       {}},
      {"capturing", [](MenuState& m) { m.SetCapturing(true); }, {}, {{Command::Capture, true}}},
      {"STARTLOG",
       [](MenuState& m) { m.SetScriptCapture(true); },
       {{Command::Capture, true}},
       {{Command::Capture, true}}},
      {"STOPLOG",
       [](MenuState& m) { m.SetScriptCapture(false); },
       {{Command::Capture, false}},
       {{Command::Capture, false}}},
      {"local echo",
       [](MenuState& m) { m.SetLocalEcho(false); },
       {},
       {{Command::LocalEcho, false}}},
      {"ANSI display",
       [](MenuState& m) { m.SetAnsiDisplay(true); },
       {},
       {{Command::AnsiDisplay, true}}},
  };
  for (const Case& c : cases) {
    RecordingMenuItems items;
    MenuState menu(items);
    c.apply(menu);
    Items enabled, checked;
    // Assigning keeps the last value for a command, so repeated calls for one item count as their
    // final state.
    for (const RecordingMenuItems::Call& call : items.Calls()) {
      (call.checkedCall ? checked : enabled)[call.command] = call.on;
    }
    EXPECT_EQ(enabled, c.enabled) << c.rule;
    EXPECT_EQ(checked, c.checked) << c.rule;
  }
}

// The window system toggles a check mark by itself when the item is chosen: shown again, the
// item has the mark its rule gave it; an item without a mark gets none.
TEST(MenuStateTest, ShowAgainGivesBackTheCheckMarkTheRuleSet) {
  RecordingMenuItems items;
  MenuState menu(items);
  menu.SetLocalEcho(true);
  // This goes straight to the items and past MenuState, which still remembers the mark as set and
  // can restore it.
  items.SetChecked(Command::LocalEcho, false);  // as the window system toggles it
  menu.ShowAgain(Command::LocalEcho);
  EXPECT_EQ(items.Checked(Command::LocalEcho), true);
  menu.ShowAgain(Command::Dial);
  EXPECT_EQ(items.Checked(Command::Dial), std::nullopt);
}

TEST(MenuStateTest, TheLinesUseGreysWhatWouldWriteToItAndGivesBackWhatTheItemsWant) {
  RecordingMenuItems items;
  MenuState menu(items);
  menu.ShowInitial();              // "&Verbindung abbrechen" greyed
  menu.SetLineTakenOffHook(true);  // off hook: it may end the call

  const Command lineItems[] = {Command::SendTextFile, Command::XmodemSend, Command::XmodemReceive,
                               Command::Dial,         Command::Directory,  Command::HangUp,
                               Command::SendBreak};
  struct Case {
    LineUse use;
    std::vector<bool> enabled;  // of lineItems, in order
  };
  // A sending job greys the seven items; dialling greys only the three transfers, so the call can
  // still be hung up. The last row frees the line: HangUp is enabled because the off-hook rule
  // above wants it, although ShowInitial had greyed it before.
  const Case cases[] = {
      {{.sendingJob = true}, {false, false, false, false, false, false, false}},
      {{.dialling = true}, {false, false, false, true, true, true, true}},
      {{}, {true, true, true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    // The rows run on the same MenuState, so the last one also proves that the greying before it
    // left no trace.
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
  menu.SetPortUsable(true);
  // HangUp was wanted until here. The wish changes while the item is grey anyway, so the change
  // can be seen only after the line is freed below.
  menu.SetLineTakenOffHook(false);
  menu.SetScriptCapture(true);
  EXPECT_EQ(items.Enabled(Command::Dial), false);
  EXPECT_EQ(items.Enabled(Command::Capture), true);
  EXPECT_EQ(items.Checked(Command::Capture), true);
  menu.SetLineUse({});
  EXPECT_EQ(items.Enabled(Command::Dial), true);
  EXPECT_EQ(items.Enabled(Command::Directory), true);
  // Giving back the state from before the job would make this true; the latest rule has to win.
  EXPECT_EQ(items.Enabled(Command::HangUp), false);
}

// KeptAway answers from the command and the line's use alone, without a menu. OffHook is kept away
// by a sending job but not by dialling, PortSettings not even by both together, and a free line
// does not keep XmodemSend away.
TEST(MenuStateTest, KeptAwayAlsoCoversTheCommandsWithoutAnItem) {
  EXPECT_TRUE(KeptAway(Command::OffHook, {.sendingJob = true}));
  EXPECT_FALSE(KeptAway(Command::OffHook, {.dialling = true}));
  EXPECT_FALSE(KeptAway(Command::PortSettings, {.sendingJob = true, .dialling = true}));
  EXPECT_FALSE(KeptAway(Command::XmodemSend, {}));
}

}  // namespace
}  // namespace korvane
