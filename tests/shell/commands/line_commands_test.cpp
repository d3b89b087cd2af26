/*
 * Checks what the line commands write to the port, which DTR changes reach the device, and how
 * they leave the session, the notices and the menu. Text for the modem is collected by the
 * recording port, while DTR goes through the CommId to a scripted device; a test can therefore
 * tell the two ways of hanging up apart. Times come from a manual clock, so pauses are measured
 * without waiting for them. Each command first has to find an open port and no sending job, and
 * the tests cover both refusals.
 */
#include "shell/commands/line_commands.h"

#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "platform/comm.h"
#include "support/manual_clock.h"
#include "support/recording_menu_items.h"
#include "support/recording_notices.h"
#include "support/recording_port_writer.h"
#include "support/scripted_comm_device.h"

namespace korvane {
namespace {

using testing::ManualClock;
using testing::RecordingMenuItems;
using testing::RecordingNotices;
using testing::RecordingPortWriter;

// The line commands on an open port; DTR changes reach the port's device.
class LineCommandsTest : public ::testing::Test {
 protected:
  LineCommandsTest() {
    session.PortOpened = true;
    // Stamps each DTR change with the clock, so that escape_times[i] belongs to escapes[i].
    device->onEscape = [this](int16_t) { escape_times.push_back(clock.Now()); };
    session.CommId = testing::ScriptedCommDevice::Attach(device);
  }
  ~LineCommandsTest() override { CloseComm(session.CommId); }

  // Without an argument endScript is an empty function, and HangUp has to cope with that, as most
  // tests here call it so.
  LineCommands Commands(std::function<void()> endScript = {}) {
    return LineCommands({session, state, port, notices, menuState, clock, std::move(endScript)});
  }
  const std::vector<int16_t>& Escapes() const { return device->escapes; }

  SessionState session;
  MainWindowState state;
  // Shared with the attached device, so the fixture can still read the recorded escapes while the
  // port is in use.
  std::shared_ptr<testing::ScriptedCommDevice::Script> device =
      std::make_shared<testing::ScriptedCommDevice::Script>();
  RecordingPortWriter port;
  RecordingNotices notices;
  RecordingMenuItems menu;
  MenuState menuState{menu};
  ManualClock clock{1000, 1};
  std::vector<uint32_t> escape_times;
};

TEST_F(LineCommandsTest, InitStringNeedsAnOpenPortAndText) {
  EXPECT_TRUE(SendInitString(session, port, "ATE"));
  EXPECT_EQ(port.Bytes(), "ATE\r");

  port.Clear();
  EXPECT_FALSE(SendInitString(session, port, ""));
  session.PortOpened = false;
  EXPECT_FALSE(SendInitString(session, port, "ATE"));
  // Counted since Clear(), so this covers both refusals: the empty text on an open port and the
  // text on a closed one.
  EXPECT_EQ(port.Calls(), 0);

  // 79 characters go out whole.
  session.PortOpened = true;
  const std::string longest(79, 'X');
  SendInitString(session, port, longest);
  EXPECT_EQ(port.Bytes(), longest + "\r");
}

TEST_F(LineCommandsTest, OffHookWritesAndEnablesHangUp) {
  Commands().OffHook();
  EXPECT_EQ(port.Bytes(), "ATH1\r");
  EXPECT_TRUE(session.OffHook);
  EXPECT_EQ(notices.Sent(), std::vector<Notice>{ShowHook{}});
  EXPECT_EQ(menu.Enabled(Command::HangUp), true);
}

TEST_F(LineCommandsTest, ASendingJobKeepsEveryLineCommandAway) {
  // Its bytes would go into the transfer, or to the remote system in the middle of an upload.
  state.DialPrefix = "ATDT";
  // The first round has a transfer and no upload, the second an upload and no transfer, so each
  // flag must block the commands on its own.
  for (bool transfer : {true, false}) {
    session.TransferActive = transfer;
    state.UploadRunning = !transfer;
    // Off hook and connected, so that HangUp would have something to do if the sending job did not
    // stop it.
    session.OffHook = true;
    session.Connected = true;
    Commands().OffHook();
    Commands().HangUp();
    EXPECT_FALSE(Commands().DialByHand("555"));
    EXPECT_EQ(port.Calls(), 0);
    EXPECT_TRUE(Escapes().empty());
    EXPECT_TRUE(notices.Entries().empty());
    EXPECT_TRUE(menu.Calls().empty());
    EXPECT_TRUE(session.Connected);
    EXPECT_FALSE(session.Dialling);
  }
  // Once it has ended they work again.
  state.UploadRunning = false;
  // TransferActive is already false from the second round, so clearing UploadRunning is enough.
  // The session is still connected and off hook, which does not stop a manual dial.
  EXPECT_TRUE(Commands().DialByHand("555"));
  EXPECT_EQ(port.Bytes(), "ATDT555\r");
}

TEST_F(LineCommandsTest, CommandsDoNothingWithoutAnOpenPort) {
  session.PortOpened = false;
  session.Connected = true;
  Commands().OffHook();
  Commands().HangUp();
  EXPECT_EQ(port.Calls(), 0);
  EXPECT_TRUE(notices.Entries().empty());
  EXPECT_TRUE(session.Connected);
  // No value means that the item was not touched at all, unlike false, which would mean it was
  // disabled.
  EXPECT_EQ(menu.Enabled(Command::HangUp), std::nullopt);
}

TEST_F(LineCommandsTest, HangUpWithoutConnectionUsesTheGuardTime) {
  session.OffHook = true;
  session.Dialling = true;
  session.ResultText = "BUSY";
  session.ScriptDone = false;
  session.StepDone = false;
  std::vector<uint32_t> write_times;
  // Notes the time of each write, since the collected bytes alone would not show the pause between
  // them.
  port.OnWrite([&](std::string_view) { write_times.push_back(clock.Now()); });

  Commands().HangUp();

  EXPECT_EQ(port.Bytes(), "+++ATH\r");
  ASSERT_EQ(write_times.size(), 2u);
  // A modem takes +++ as its escape only with silence around it; ATH sent too soon would pass as
  // data. Hence two writes with more than 2000 ms between them.
  EXPECT_GT(write_times[1] - write_times[0], 2000u);
  EXPECT_TRUE(Escapes().empty());
  EXPECT_FALSE(session.OffHook);
  EXPECT_FALSE(session.Connected);
  EXPECT_TRUE(session.ResultText.empty());
  EXPECT_TRUE(session.Dialling);  // left as it was
  EXPECT_TRUE(session.ScriptDone);
  EXPECT_TRUE(session.StepDone);
  EXPECT_EQ(notices.Sent(), (std::vector<Notice>{ShowHook{}, ShowStatus{}, ShowHint{}}));
  EXPECT_EQ(menu.Enabled(Command::HangUp), false);
}

TEST_F(LineCommandsTest, HangUpWithConnectionDropsDtr) {
  session.Connected = true;
  session.OffHook = true;
  Commands().HangUp();
  EXPECT_EQ(port.Calls(), 0);
  EXPECT_EQ(Escapes(), (std::vector<int16_t>{CLRDTR, SETDTR}));
  ASSERT_EQ(escape_times.size(), 2u);
  // DTR must stay low long enough for the modem to notice, yet the upper bound keeps this way of
  // hanging up shorter than the pause around +++.
  EXPECT_GT(escape_times[1] - escape_times[0], 200u);
  EXPECT_LT(escape_times[1] - escape_times[0], 2000u);
  EXPECT_FALSE(session.Connected);
}

TEST_F(LineCommandsTest, NoticesSeeTheStateAlreadyChanged) {
  session.Connected = true;
  session.OffHook = true;
  std::vector<bool> offHookAtHook, connectedAtStatus;
  // The hook runs during the sending itself, so it catches a notice that goes out before the
  // session is changed. One entry in each list also proves that each notice is sent once.
  notices.OnSend([&](const Notice& n) {
    if (std::holds_alternative<ShowHook>(n)) offHookAtHook.push_back(session.OffHook);
    if (std::holds_alternative<ShowStatus>(n)) connectedAtStatus.push_back(session.Connected);
  });
  Commands().HangUp();
  EXPECT_EQ(offHookAtHook, std::vector<bool>{false});
  EXPECT_EQ(connectedAtStatus, std::vector<bool>{false});
}

TEST_F(LineCommandsTest, AManualDialWritesPrefixNumberAndCarriageReturn) {
  state.DialPrefix = "ATDP";
  EXPECT_TRUE(Commands().DialByHand("0123"));
  EXPECT_EQ(port.Bytes(), "ATDP0123\r");
  // Prefix, number and carriage return are separate writes.
  EXPECT_EQ(port.Calls(), 3);
  EXPECT_TRUE(session.OffHook);
  EXPECT_TRUE(session.Dialling);
  EXPECT_EQ(notices.Sent(), std::vector<Notice>{ShowHook{}});
  EXPECT_TRUE(session.ScriptDone) << "no script is started";
}

TEST_F(LineCommandsTest, AManualDialNeedsAPortAPrefixAndANumber) {
  const struct {
    const char* what;
    bool portOpened;
    const char* prefix;
    const char* number;
  } cases[] = {{"no port", false, "ATDP", "0123"},
               {"no prefix", true, "", "0123"},
               {"no number", true, "ATDP", ""}};
  for (const auto& c : cases) {
    // A new session for each case, so that OffHook and Dialling start out clear and only the one
    // missing item can cause the refusal.
    session = SessionState{};
    session.PortOpened = c.portOpened;
    state.DialPrefix = c.prefix;
    EXPECT_FALSE(Commands().DialByHand(c.number)) << c.what;
    EXPECT_EQ(port.Calls(), 0) << c.what;
    EXPECT_FALSE(session.OffHook || session.Dialling) << c.what;
  }
}

TEST_F(LineCommandsTest, ModemStringsAreCutToTheirBuffers) {
  // The limits are 79 characters for the init string and 9 for the prefix: 80 letters lose one,
  // and the ten of ATDT123456 lose the final 6.
  Commands().SetModemStrings(std::string(80, 'I'), "ATDT123456");
  EXPECT_EQ(state.InitString, std::string(79, 'I'));
  EXPECT_EQ(state.DialPrefix, "ATDT12345");
  EXPECT_EQ(port.Calls(), 0) << "nothing is sent";
}

TEST_F(LineCommandsTest, HangUpEndsTheScriptThroughTheRunner) {
  int ended = 0;
  session.ScriptDone = false;
  // The callback only counts and leaves the session alone, so ScriptDone turning true below is the
  // work of HangUp itself.
  Commands([&] { ++ended; }).HangUp();
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(session.ScriptDone);
}

}  // namespace
}  // namespace korvane
