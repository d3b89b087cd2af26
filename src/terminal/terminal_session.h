// The terminal session: everything a received byte and a typed key pass through, without a
// window. It owns the serial link (the port, opened with KORVANE.PRM and stored back), the
// received-character pipeline, the two screens the bytes build (the line buffer of the line
// display, and the ANSI display's screen with the feed that splits the stream between that
// screen and the pipeline), the pace of the poll, and the typed input that waits for the line.
// The terminal window keeps one as a member and shows it: it paints the screens, maps keys and
// the mouse to the session's calls, and runs the timers the session asks for.
//
// - Received: Poll takes what the port has, through the ANSI feed while the ANSI display is
//   shown; the text goes through the pipeline into the lines, the capture file and the script.
//   It answers the pace of the next tick. A port with an event handle wakes the window for
//   every byte, busy or idle, so ticks are needed only for what is timed (a dial, a script, a
//   transfer): then at the full pace, otherwise none at all. A port without an event handle is
//   polled at the full pace while anything is in progress and at the idle pace otherwise.
// - Typed: TypeChar is the pipeline's typed character; whether it is shown locally (local echo,
//   unless the far end echoes; always without a port) is the pipeline's one rule (ShowsTyped),
//   and what it shows the ANSI screen shows too. TypeKey and TypeAnsiKey type as the user
//   does: after any typed input still waiting (a paste), or waiting themselves while the
//   transmit queue is full; before each goes out, the window's displays return to the newest
//   lines. Paste takes a clipboard's text as typed keys (pasted_text.h), except while a file
//   transfer has the port; SendPendingKeys hands the waiting input to the line, as much as the
//   transmit queue takes and one slice of time allows, and says when the rest is due.
// - A click into the text ends a dial that waits for the modem's answer (EndDialByClick).
//
// Without a window attached the session works all the same: nothing is drawn, beeps and focus
// requests go nowhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/comm.h"
#include "session/capture_file.h"
#include "session/clock.h"
#include "session/menu_state.h"
#include "session/notices.h"
#include "session/port_writer.h"
#include "session/script_monitor_closer.h"
#include "session/script_step.h"
#include "session/session_state.h"
#include "session/user_questions.h"
#include "terminal/ansi_feed.h"
#include "terminal/ansi_key.h"
#include "terminal/ansi_screen.h"
#include "terminal/line_buffer.h"
#include "terminal/line_charset.h"
#include "terminal/pending_keys.h"
#include "terminal/port_opener.h"
#include "terminal/run_port_choice.h"
#include "terminal/terminal_display.h"
#include "terminal/terminal_view.h"
#include "terminal/zmodem_auto_start.h"

namespace korvane {

class ReceivedCharPipeline;
class SerialLink;

class TerminalSession {
 public:
  // The tick while anything is in progress, and while the line is idle on a port without an
  // event handle; kNoTick: no tick at all, the event handle wakes the window.
  static constexpr int kPollInterval = 10;
  static constexpr int kIdlePollInterval = 100;
  static constexpr int kNoTick = 0;

  // What the session works with; every reference must outlive the session.
  struct Links {
    SessionState& session;                // the session record the pipeline and the link keep
    MainWindowNotices& notices;           // the main window's notices
    UserQuestions& questions;             // the port's error messages
    MenuState& menu;                      // items 8 and 6, greyed when the port cannot be opened
    CaptureFile& capture;                 // the main window's capture file
    std::function<void()> captureFailed;  // a line could not be written to it
    ScriptMonitorCloser& monitor;         // disposes of the script monitor when a dial fails
    Clock& clock;                         // the poll's time budget and the slices of typed input
    std::string programDirectory;         // where KORVANE.PRM is kept
    PortOpener opener = &OpenComm;        // how the port is opened
    std::string profilePath;              // KORVANE.INI: a rate the block cannot hold
    RunPortChoice run;                    // the port, device and rate of this run
  };

  // The pace after a poll.
  struct PollPace {
    int taken = 0;        // bytes the poll took
    bool busy = true;     // bytes were taken, or a dial, a script or a transfer is in progress
    bool timed = true;    // a dial, a script or a transfer is in progress: they count ticks
    int port = -1;        // the port that is open and usable now, or -1
    int wakeHandle = -1;  // its event handle, which wakes the window for received bytes; -1: none
    // Whether the event handle is to be watched: not while a transfer has the port (the
    // library reads it then, and the handle would wake the window for bytes it must not take).
    bool watch = false;
    // A ZMODEM start waits for its receive (ZmodemStart().TakeStart()).
    bool zmodemStart = false;
    // The next tick in milliseconds, or kNoTick.
    int Interval() const {
      if (wakeHandle >= 0) return timed ? kPollInterval : kNoTick;
      return busy ? kPollInterval : kIdlePollInterval;
    }
  };

  // Whether a key typed as the user types went to the line at once or waits its turn.
  enum class Typed : uint8_t { Sent, Waiting };

  // `charWidth` is the pixel width of one character of the line display, in which the line
  // buffer measures its lines. The port is not opened yet (Open).
  TerminalSession(Links links, int16_t charWidth);
  // Stores and closes the port, unless Close has done so.
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // The window that shows the session: the line display's drawing steps and the displays'
  // part of typing; either may be null (nothing shown).
  void Attach(TerminalView* view, TerminalDisplay* display);

  // Opens the port (KORVANE.PRM from the program directory; when the port cannot be opened
  // the user is told and menu items 8 and 6 are greyed) and tells it the display's terminal.
  void Open();
  // Stores the port parameters in KORVANE.PRM and closes the port.
  void Close();

  // The parts.
  const LineBuffer& Lines() const { return lines_; }
  AnsiScreen& Screen() { return screen_; }
  const AnsiScreen& Screen() const { return screen_; }
  SerialLink& Link() { return *link_; }
  // The automatic ZMODEM receive's watch of the received bytes (zmodem_auto_start.h).
  ZmodemAutoStart& ZmodemStart() { return zmodem_start_; }
  // The one way to write to the port (the serial link).
  PortWriter& Port();

  // The script runner offered the received lines and the idle empty line; null for none.
  void SetScriptStepRunner(ScriptStepRunner* runner);

  // One tick of the poll; the pace of the next.
  PollPace Poll();

  // A character from the serial line (ANSI), and a typed one, straight into the pipeline.
  void ReceiveChar(uint8_t ch);
  void TypeChar(uint8_t ch);

  // A character, and a key of the ANSI display, typed as the user types (see above).
  Typed TypeKey(uint8_t ch);
  // The characters of a key's text (UTF-8) typed as the user types: on a UTF-8 line each goes
  // out as it is, on an OEM line as its ANSI character ('?' where ANSI has none).
  Typed TypeText(std::string_view utf8);
  Typed TypeAnsiKey(AnsiKey key, KeyModifiers modifiers);
  // Text from a clipboard (UTF-8) as typed keys, waiting for SendPendingKeys; false when it was
  // refused (a file transfer has the port).
  bool Paste(std::string_view utf8);
  // Hands waiting typed input to the line; the milliseconds until the next turn is due, or -1
  // when nothing is to follow (everything went out, nothing waits, or a turn runs already).
  int SendPendingKeys();
  // Whether SendPendingKeys runs now (a message box of the capture may turn the event loop).
  bool SendingKeys() const { return sending_keys_; }
  // Whether a character typed now goes to the line at once: nothing typed waits before it and
  // the transmit queue has room.
  bool ReadyForTyping();
  // The typed input still waiting for the line (the rest of a paste, keys typed meanwhile).
  size_t PendingKeyCount() const { return pending_keys_.Size(); }

  // The display: the ANSI display (its screen takes the received stream through the feed), or
  // the line display (false). The port is told the display's terminal.
  void SetAnsiDisplay(bool on);
  bool AnsiDisplay() const { return ansi_; }
  // Whether each captured line starts with its time of day ("[HH:MM:SS] ", from the clock).
  void SetCaptureTimeStamps(bool on);

  // The pixel width of one character of the line display (another font).
  void SetCharWidth(int16_t charWidth) { lines_.SetCharAdvance(charWidth); }

  // The line's character set: what the displays decode and typed text goes out as.
  void SetLineCharset(LineCharset charset);
  LineCharset Charset() const { return screen_.Charset(); }
  // Tells the port the display's terminal type and grid again (the ANSI screen was resized).
  void TellTerminal();

  // A click into the text: a dial that waits for the modem's answer ends.
  void EndDialByClick();

 private:
  // The attached window's line display, or nothing (for the link and the pipeline).
  class ViewSlot final : public TerminalView {
   public:
    TerminalView* view = nullptr;
    void Beep() override;
    void TakeFocus() override;
    bool UpdateAfterChar(int16_t linesBefore) override;
    void DrawAfterChar(char ch, int16_t linesBefore, int16_t width) override;
  };

  void ReturnToNewest();
  // A typed character by its code point, straight into the pipeline (TypeChar's way).
  void TypeCodePoint(char32_t codePoint);
  // The room in the transmit queue a typed character needs at most.
  int CharRoom() const;

  SessionState& session_;
  Clock& clock_;
  LineBuffer lines_;
  AnsiScreen screen_;
  AnsiFeed feed_{screen_};
  ViewSlot view_;
  TerminalDisplay* display_ = nullptr;
  ZmodemAutoStart zmodem_start_;
  std::unique_ptr<SerialLink> link_;
  std::unique_ptr<ReceivedCharPipeline> pipeline_;
  PendingKeys pending_keys_;
  bool sending_keys_ = false;
  bool ansi_ = false;
  int watched_port_ = -1;  // the port whose event handle wake_handle_ is
  int wake_handle_ = -1;
};

}  // namespace korvane
