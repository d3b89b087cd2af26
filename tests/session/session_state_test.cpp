/*
 * Checks the starting values of the session's state and the length limits its setters keep.
 */
#include "session/session_state.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane {
namespace {

TEST(SessionState, StartsWithNoScriptInProgressAndEchoOn) {
  const SessionState s;
  EXPECT_TRUE(s.ScriptDone);
  EXPECT_TRUE(s.StepDone);
  EXPECT_FALSE(s.ScriptInProgress());
  EXPECT_TRUE(s.LocalEcho);
  EXPECT_FALSE(s.PortOpened || s.PortFailed || s.OffHook || s.Dialling || s.Connected ||
               s.ConnectFresh || s.TransferActive);
  EXPECT_EQ(s.CommId, 0);
  EXPECT_EQ(s.LastChar, 0);
  EXPECT_EQ(s.ActiveScript, nullptr);
  EXPECT_EQ(s.CurrentStatement, nullptr);
}

// A text that is too long is cut at its end, not refused: 300 characters become 255, 40 digits
// become 39, and "LONGNAME1" loses its ninth character.
TEST(SessionState, SettersCutTextsToTheirLimits) {
  SessionState s;
  const std::string longText(300, 'x');
  s.SetResultText(longText);
  s.SetResponseLine(longText);
  s.SetNumberToDial(std::string(40, '7'));
  s.SetScriptToRun("LONGNAME1");
  EXPECT_EQ(s.ResultText.size(), 255u);
  EXPECT_EQ(s.ResponseLine.size(), 255u);
  EXPECT_EQ(s.NumberToDial, std::string(39, '7'));
  EXPECT_EQ(s.ScriptToRun, "LONGNAME");

  // The line already holds its 255 characters, so the append reports false and changes nothing.
  EXPECT_FALSE(s.AppendToResponseLine('y'));
  EXPECT_EQ(s.ResponseLine, std::string(255, 'x'));
}

}  // namespace
}  // namespace korvane
