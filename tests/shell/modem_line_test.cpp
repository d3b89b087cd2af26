#include "shell/modem_line.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/comm.h"
#include "recording_menu.h"
#include "support/manual_clock.h"
#include "support/recording_notices.h"
#include "support/recording_port_writer.h"
#include "terminal/session_state.h"

namespace korvane {
namespace {

using testing::ManualClock;
using testing::RecordingMenu;
using testing::RecordingNotices;
using testing::RecordingPortWriter;

class ModemLineTest : public ::testing::Test {
 protected:
  ModemLineTest() { session.PortOpened = true; }

  ModemLineLinks Links() {
    return {session,
            port,
            notices,
            menu,
            clock,
            [this](int16_t fn) {
              // Both vectors grow together, so entry i of escape_times is the time of entry i of
              // escapes.
              escapes.push_back(fn);
              escape_times.push_back(clock.Now());
            },
            nullptr};
  }

  SessionState session;
  RecordingPortWriter port;
  RecordingNotices notices;
  RecordingMenu menu;
  ManualClock clock{1000, 1};
  std::vector<int16_t> escapes;
  std::vector<uint32_t> escape_times;
};

TEST_F(ModemLineTest, InitStringNeedsAnOpenPortAndText) {
  EXPECT_TRUE(SendInitString(session, port, "ATE"));
  EXPECT_EQ(port.Bytes(), "ATE\r");

  // Clear has to reset the call count as well, or the zero expected after the two refused calls
  // would include the earlier write.
  port.Clear();
  EXPECT_FALSE(SendInitString(session, port, ""));
  session.PortOpened = false;
  EXPECT_FALSE(SendInitString(session, port, "ATE"));
  EXPECT_EQ(port.Calls(), 0);

  // 79 characters go out whole.
  session.PortOpened = true;
  const std::string longest(79, 'X');
  SendInitString(session, port, longest);
  EXPECT_EQ(port.Bytes(), longest + "\r");
}

TEST_F(ModemLineTest, OffHookWritesAndEnablesHangUp) {
  TakeLineOffHook(Links());
  EXPECT_EQ(port.Bytes(), "ATH1\r");
  EXPECT_TRUE(session.OffHook);
  EXPECT_EQ(notices.Sent(), std::vector<Notice>{Notice::ShowHook});
  EXPECT_EQ(menu.Enabled(5), 1);
}

TEST_F(ModemLineTest, CommandsDoNothingWithoutAnOpenPort) {
  session.PortOpened = false;
  // Set so that a hang-up that went ahead would show: it would clear this flag.
  session.Connected = true;
  TakeLineOffHook(Links());
  HangUpLine(Links());
  EXPECT_EQ(port.Calls(), 0);
  EXPECT_TRUE(notices.Entries().empty());
  EXPECT_TRUE(session.Connected);
  // -1 means the menu was never told about item 5, unlike 0, which would mean greyed.
  EXPECT_EQ(menu.Enabled(5), -1);
}

TEST_F(ModemLineTest, HangUpWithoutConnectionUsesTheGuardTime) {
  session.OffHook = true;
  session.Dialling = true;
  session.ResultText = "BUSY";
  session.ScriptDone = false;
  session.StepDone = false;
  std::vector<uint32_t> write_times;
  // Bytes() joins all writes, so the pause between them is visible only through the time taken at
  // each one.
  port.OnWrite([&](std::string_view) { write_times.push_back(clock.Now()); });

  HangUpLine(Links());

  EXPECT_EQ(port.Bytes(), "+++ATH\r");
  ASSERT_EQ(write_times.size(), 2u);
  EXPECT_GT(write_times[1] - write_times[0], 2000u);
  EXPECT_TRUE(escapes.empty());
  EXPECT_FALSE(session.OffHook);
  EXPECT_FALSE(session.Connected);
  EXPECT_TRUE(session.ResultText.empty());
  EXPECT_TRUE(session.Dialling);  // left as it was
  EXPECT_TRUE(session.ScriptDone);
  EXPECT_TRUE(session.StepDone);
  EXPECT_EQ(notices.Sent(),
            (std::vector<Notice>{Notice::ShowHook, Notice::ShowStatus, Notice::ShowHint}));
  EXPECT_EQ(menu.Enabled(5), 0);
}

TEST_F(ModemLineTest, HangUpWithConnectionDropsDtr) {
  session.Connected = true;
  session.OffHook = true;
  HangUpLine(Links());
  EXPECT_EQ(port.Calls(), 0);
  EXPECT_EQ(escapes, (std::vector<int16_t>{CLRDTR, SETDTR}));
  ASSERT_EQ(escape_times.size(), 2u);
  EXPECT_GT(escape_times[1] - escape_times[0], 200u);
  // The upper bound keeps this pause apart from the one of more than 2000 that a hang-up without a
  // connection makes.
  EXPECT_LT(escape_times[1] - escape_times[0], 2000u);
  EXPECT_FALSE(session.Connected);
}

TEST_F(ModemLineTest, NoticesSeeTheStateAlreadyChanged) {
  session.Connected = true;
  session.OffHook = true;
  std::vector<bool> offHookAtHook, connectedAtStatus;
  // The callback runs while HangUpLine is still working. Comparing with a one-element vector also
  // proves that each notice comes exactly once.
  notices.OnSend([&](Notice n) {
    if (n == Notice::ShowHook) offHookAtHook.push_back(session.OffHook);
    if (n == Notice::ShowStatus) connectedAtStatus.push_back(session.Connected);
  });
  HangUpLine(Links());
  EXPECT_EQ(offHookAtHook, std::vector<bool>{false});
  EXPECT_EQ(connectedAtStatus, std::vector<bool>{false});
}

TEST_F(ModemLineTest, HangUpEndsTheScriptThroughTheRunner) {
  int ended = 0;
  ModemLineLinks links = Links();
  links.endScript = [&] { ++ended; };
  session.ScriptDone = false;
  HangUpLine(links);
  EXPECT_EQ(ended, 1);
  // The callback only counts, so HangUpLine itself must have set the flag.
  EXPECT_TRUE(session.ScriptDone);
}

}  // namespace
}  // namespace korvane
