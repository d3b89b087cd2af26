/*
 * Checks that a table entry maps a command to one handler, that Run reports whether a handler was
 * there, and that LineCommands can enter its own handlers. The first two tests use plain lambdas;
 * the last one runs a real command through the table and looks at the session it changed.
 */
#include "shell/commands/command_table.h"

#include <gtest/gtest.h>

#include <vector>

#include "session/clock.h"
#include "shell/commands/line_commands.h"
#include "support/manual_clock.h"
#include "support/recording_menu_items.h"
#include "support/recording_notices.h"
#include "support/recording_port_writer.h"

namespace korvane {
namespace {

TEST(CommandTableTest, RunsWhatWasEnteredForAnId) {
  CommandTable table;
  std::vector<int> ran;
  table.Add(Command::About, [&] { ran.push_back(1); });
  table.Add(Command::About, [&] { ran.push_back(2); });  // replaces the first
  EXPECT_TRUE(table.Has(Command::About));
  EXPECT_FALSE(table.Has(Command::Dial));
  EXPECT_TRUE(table.Run(CommandId(Command::About)));
  EXPECT_FALSE(table.Run(Command::Dial));
  EXPECT_FALSE(table.Run(uint16_t{999}));
  EXPECT_EQ(ran, std::vector<int>{2});
}

TEST(CommandTableTest, AHandlerMayReplaceItselfWhileItRuns) {
  CommandTable table;
  int first = 0;
  table.Add(Command::Capture, [&] {
    ++first;
    // This overwrites the entry that is being run, so Run must keep the handler alive until it
    // returns. The empty handler then counts as none, and the next Run gives false.
    table.Add(Command::Capture, {});
  });
  EXPECT_TRUE(table.Run(Command::Capture));
  EXPECT_EQ(first, 1);
  EXPECT_FALSE(table.Run(Command::Capture));
}

TEST(CommandTableTest, LineCommandsEnterOffHookAndHangUp) {
  SessionState session;
  testing::RecordingPortWriter port;
  testing::RecordingNotices notices;
  testing::RecordingMenuItems menu;
  MenuState menuState{menu};
  testing::ManualClock clock;
  MainWindowState state;
  LineCommands commands({session, state, port, notices, menuState, clock, {}});
  CommandTable table;
  commands.Register(table);
  // Set only after Register: the handler looks at the port when it runs, not when it is entered.
  session.PortOpened = true;
  EXPECT_TRUE(table.Run(Command::OffHook));
  EXPECT_TRUE(session.OffHook);
  EXPECT_TRUE(table.Has(Command::HangUp));
}

}  // namespace
}  // namespace korvane
