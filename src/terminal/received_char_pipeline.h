// The terminal session's character handling. Every character the session handles comes through
// HandleChar: bytes received from the serial line (already converted to ANSI by the poller),
// typed keys, and the characters of a text upload (which count as typed).
//
// - A typed character goes out to the port in the line's character set (OEM, or UTF-8); with local
// echo on (or while the
//   port is unusable) it also takes the path of a received character, except while the far
//   end echoes it itself (a telnet host that offered ECHO): its echo comes back as received
//   text, and a local echo would show it twice. The local-echo setting stays as it is.
// - While a dial is outstanding, received characters build the modem's response line, which
//   is searched for "CONNECT", "NO CARRIER" and "BUSY" at each carriage return, and checked
//   for the failures "NO DIALTONE", "NO ANSWER" and "ERROR" (the built-in modem answers them
//   too, and a dial must not wait unseen for a word that never comes); nothing shows.
// - Otherwise the character goes to the line buffer and the screen, a finished line to the
//   capture file, the current line to the running script, and a line holding "NO CARRIER" or
//   exactly "OK" (or line feed + "OK") ends the connection state.
//
// The pipeline reads and changes the session record it is given. The main window's notices are
// sent (they run before the handling goes on).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "session/capture_file.h"
#include "session/clock.h"
#include "session/notices.h"
#include "session/port_writer.h"
#include "session/script_monitor_closer.h"
#include "session/script_step.h"
#include "session/session_state.h"
#include "terminal/line_buffer.h"
#include "terminal/line_charset.h"
#include "terminal/terminal_view.h"

namespace korvane {

// The character message's lParam that marks a character received from the serial line (all
// 32 bits set); every other value marks a typed character.
inline constexpr int32_t kReceivedCharMark = -1;

// The result text of a modem response line: the line from its first capital letter "A" to
// "Z" on; empty when it has none. A line feed, "CONNECT 2400" gives "CONNECT 2400".
std::string ExtractResultText(std::string_view line);

// The time stamp a captured line starts with: "[HH:MM:SS] " for a time of day in seconds.
std::string CaptureTimeStamp(int secondsOfDay);

// Whether a response line is one of the failure results "NO DIALTONE", "NO ANSWER" or "ERROR"
// alone (blanks and line feeds around it allowed). A failed dial takes it like "NO CARRIER".
bool IsDialFailureLine(std::string_view line);

class ReceivedCharPipeline {
 public:
  // The session, buffer, view, notices and port must outlive the pipeline.
  ReceivedCharPipeline(SessionState& session, LineBuffer& lines, TerminalView& view,
                       MainWindowNotices& notices, PortWriter& port);

  // The main window's capture file; null (or a closed file) means nothing is captured.
  void SetCaptureFile(CaptureFile* capture) { capture_ = capture; }
  // Runs when a line cannot be written to the capture file; it is to stop the capture and tell
  // the user. Empty: nobody is told.
  void SetCaptureFailureHandler(std::function<void()> handler) {
    capture_failed_ = std::move(handler);
  }
  // Each captured line starts with its time of day from `clock` ("[HH:MM:SS] "); null: no
  // time stamps. The clock must outlive the pipeline.
  void SetCaptureTimeStamps(Clock* clock) { stamp_clock_ = clock; }
  // The script runner; null means lines are not offered to any script.
  void SetScriptStepRunner(ScriptStepRunner* runner) { runner_ = runner; }
  // Disposes of the script monitor when a dial fails; null when there is nothing to dispose of.
  void SetScriptMonitorCloser(ScriptMonitorCloser* closer) { monitor_ = closer; }

  // The line's character set, in which typed characters go out (OEM at first).
  void SetLineCharset(LineCharset charset) { charset_ = charset; }

  // Handles one character; received is true for a byte from the serial line.
  void HandleChar(uint8_t ch, bool received);
  // A typed character (ANSI) that goes out to the port as `lineBytes` (a character ANSI has no
  // place for, on a UTF-8 line).
  void HandleTypedChar(uint8_t ch, std::string_view lineBytes);
  // Whether a character typed now takes the received path as well (see above).
  bool ShowsTyped() const;
  // The same from the character message's parameters.
  void HandleCharMessage(uint16_t wParam, int32_t lParam) {
    HandleChar(static_cast<uint8_t>(wParam & 0xFF), lParam == kReceivedCharMark);
  }

 private:
  void HandleModemResponse(char ch);
  void EndConnectionOnLineEnd();
  void Handle(uint8_t ch, bool received, std::string_view typedBytes);
  void SendTyped(char ch, std::string_view typedBytes);

  SessionState& session_;
  LineBuffer& lines_;
  TerminalView& view_;
  MainWindowNotices& notices_;
  PortWriter& port_;
  CaptureFile* capture_ = nullptr;
  Clock* stamp_clock_ = nullptr;
  std::function<void()> capture_failed_;
  ScriptStepRunner* runner_ = nullptr;
  ScriptMonitorCloser* monitor_ = nullptr;
  LineCharset charset_ = LineCharset::Oem;
};

}  // namespace korvane
