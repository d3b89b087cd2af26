/*
 * Checks the wording and the geometry of the main window's bottom strip without opening a window.
 * The field texts are worked out from plain values: a flag or a session, a name or an event, and,
 * where a name may be too long, a function that measures text. The tests pass a fixed-width
 * measure, so the shortening does not depend on a font. The layout is computed from a width and a
 * height alone, and the tests compare its rectangles, its points and the flags that say which
 * fields are shown.
 */
#include "shell/status_text.h"

#include <gtest/gtest.h>

#include "platform/charset.h"
#include "session/session_state.h"
#include "shell/main_layout.h"

namespace korvane {
namespace {

// Every character 10 pixels wide: 12 characters fit the 122-pixel limit, 13 do not.
int TenEach(std::string_view text) {
  return static_cast<int>(text.size()) * 10;
}

TEST(TransferStatusTextTest, ProgressValues) {
  const struct {
    // Unsigned, so the checksum mode's -3 arrives as 65533, and 65533 * 128 = 8388224.
    uint16_t value;
    const char* text;
  } cases[] = {
      {0xFFFF, "Synchronisieren..."},
      {0xFFFE, "XModem CRC"},
      {0, "0 Bytes übertragen"},
      {1, "128 Bytes übertragen"},
      {600, "76800 Bytes übertragen"},
      {0xFFFD, "8388224 Bytes übertragen"},  // -3, the checksum mode, counts as blocks
  };
  for (const auto& c : cases) {
    // The function returns ANSI text while the table is UTF-8, so the umlaut matches only after
    // the conversion.
    EXPECT_EQ(AnsiToUtf8(TransferStatusText(c.value)), c.text) << c.value;
  }
}

TEST(ShortenedFieldTest, KeepsTheLongestEndThatFits) {
  // Only the name is measured: with the label it would be 15 characters, 150 pixels, and still it
  // stays whole.
  EXPECT_EQ(ShortenedField("P: ", "abcdefghijkl", TenEach), "P: abcdefghijkl");
  // The dots are not counted either: 13 characters lose one from the front, and the 12 kept fill
  // the limit by themselves.
  EXPECT_EQ(ShortenedField("P: ", "abcdefghijklm", TenEach), "P: ...bcdefghijklm");
  EXPECT_EQ(ShortenedField("P: ", "0123456789abcdefghij", TenEach), "P: ...89abcdefghij");
  EXPECT_EQ(ShortenedField("P: ", "", TenEach), "P: ");
}

TEST(FieldTextTest, CaptureAndScriptFieldsOnlyWhileActive) {
  EXPECT_EQ(CaptureFieldText(false, "c:\\x.log", TenEach), "");
  EXPECT_EQ(CaptureFieldText(true, "x.log", TenEach), "Protokoll-Datei: x.log");

  SessionState session;
  session.ScriptToRun = "LOGIN";
  // A script name alone shows nothing; ScriptDone must be false as well, and a new session does
  // not start that way.
  EXPECT_EQ(ScriptFieldText(session, TenEach), "");
  session.ScriptDone = false;
  EXPECT_EQ(ScriptFieldText(session, TenEach), "Skript: LOGIN");
}

TEST(FieldTextTest, StatusFieldRules) {
  SessionState session;
  EXPECT_EQ(StatusFieldText(session, ShowHint{}), "");

  session.ResultText = "CONNECT 2400";
  EXPECT_EQ(StatusFieldText(session, ShowHint{}), "Status: CONNECT 2400");

  // A transfer hides the modem result.
  session.TransferActive = true;
  // 3 blocks of 128 bytes. The literal is split because a hex escape takes in every hex digit that
  // follows, and the "b" would become part of \xFC.
  EXPECT_EQ(StatusFieldText(session, XferInfo{3}),
            "Status: 384 Bytes \xFC"
            "bertragen");
  EXPECT_EQ(StatusFieldText(session, XferInfo{0xFFFF}), "Status: Synchronisieren...");
  // Any other redraw during a transfer shows the count 0.
  EXPECT_EQ(StatusFieldText(session, ShowHint{}),
            "Status: 0 Bytes \xFC"
            "bertragen");
  const char result[] =
      "Erfolgreich \xFC"
      "bertragen";
  // TransferActive is still set here, yet the result's own text wins over the byte count.
  EXPECT_EQ(StatusFieldText(session, ShowResult{result}), std::string("Status: ") + result);
  // Without a text only the label remains; the earlier "CONNECT 2400" does not come back.
  EXPECT_EQ(StatusFieldText(session, ShowResult{}), "Status: ");
}

TEST(MainLayoutTest, PartsAtAGivenSize) {
  const MainLayout l = ComputeMainLayout(640, 400);
  EXPECT_EQ(l.terminal, (LayoutRect{2, 2, 571, 378}));
  EXPECT_EQ(l.scrollBar, (LayoutRect{625, 0, 15, 380}));
  EXPECT_EQ(l.strip, (LayoutRect{0, 380, 640, 20}));
  EXPECT_EQ(l.connectionIcon, (LayoutPoint{590, 225}));
  EXPECT_EQ(l.modemUpperIcon, (LayoutPoint{590, 275}));
  EXPECT_EQ(l.modemLowerIcon, (LayoutPoint{590, 305}));
  EXPECT_EQ(l.hookUpperIcon, (LayoutPoint{590, 315}));
  EXPECT_EQ(l.hookLowerIcon, (LayoutPoint{590, 345}));
  EXPECT_EQ(l.captureField, (LayoutPoint{5, 382}));
  EXPECT_EQ(l.scriptField, (LayoutPoint{248, 382}));
  EXPECT_EQ(l.statusField, (LayoutPoint{388, 382}));
}

TEST(MainLayoutTest, HookAreaEdges) {
  const MainLayout l = ComputeMainLayout(640, 400);
  // x 590..624, y 315..364 inside; the right and bottom edges are outside.
  EXPECT_TRUE(l.hookArea.Contains(590, 315));
  // The last column inside, 624, borders on the scroll bar, which starts at 625.
  EXPECT_TRUE(l.hookArea.Contains(624, 364));
  EXPECT_FALSE(l.hookArea.Contains(625, 340));
  EXPECT_FALSE(l.hookArea.Contains(600, 365));
  EXPECT_FALSE(l.hookArea.Contains(589, 340));
  EXPECT_FALSE(l.hookArea.Contains(600, 314));
}

TEST(MainLayoutTest, FieldsAndSeparatorsByWidth) {
  // Rows in pairs pin an edge: the capture field appears between 240 and 241, the status field
  // between 480 and 481. The others only bound it, as with the script field, which appears
  // somewhere from 301 to 341.
  const struct {
    int width;
    bool sep1, sep2, capture, script, status;
  } cases[] = {
      {240, false, false, false, false, false}, {241, false, false, true, false, false},
      {251, true, false, true, false, false},   {300, true, false, true, false, false},
      {341, true, false, true, true, false},    {391, true, true, true, true, false},
      {400, true, true, true, true, false},     {480, true, true, true, true, false},
      {481, true, true, true, true, true},      {500, true, true, true, true, true},
  };
  for (const auto& c : cases) {
    const MainLayout l = ComputeMainLayout(c.width, 300);
    EXPECT_EQ(l.firstSeparatorShown, c.sep1) << c.width;
    EXPECT_EQ(l.secondSeparatorShown, c.sep2) << c.width;
    EXPECT_EQ(l.captureFieldShown, c.capture) << c.width;
    EXPECT_EQ(l.scriptFieldShown, c.script) << c.width;
    EXPECT_EQ(l.statusFieldShown, c.status) << c.width;
  }
}

}  // namespace
}  // namespace korvane
