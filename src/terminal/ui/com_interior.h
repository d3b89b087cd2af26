// The terminal window "ComInterior": the child of the main window that shows the session. It
// owns the line buffer (the newest 1000 lines), the received-character pipeline and the
// serial link. Every character goes through the pipeline: bytes from the serial link (polled
// every 10 ms), typed keys and the characters of a text upload. The window paints the lines
// in the fixed-pitch system font, one row per line (row height = font height + 2), on the
// workspace colour, with a 2 x 16 caret after the last line while it has the keyboard focus.
// What it shows, and how it follows or stays scrolled back with the main window's scroll bar,
// is the view logic's (TerminalViewModel); this class is its window.
//
// The serial link is polled every 10 ms while anything is in progress and every 100 ms while
// the line is idle; the port's event handle wakes the window at once when a byte arrives then.
// The window shows the view's state as it is after each character, but paints at most once per
// frame: each change only marks the part of the window it touched, and a frame later that part
// is painted from the view's state, each line with one call (LinePainter).
//
// Keys: a key's text goes in as typed ANSI characters; Enter is a carriage return (13),
// Backspace 8, Escape 27. A key typed while the view is scrolled back first returns it to the
// newest lines. Shift+Page Up and Shift+Page Down scroll back and forth by a page, and so does
// the mouse wheel by its steps; scrolling down to the newest lines follows them again. Alt
// combinations and keys without text go to the parent. A click takes the keyboard focus (back
// to following); a click of the left button also ends a dial that waits for the modem.
//
// Two displays: the line display above, and the ANSI display (ansi_view.h), a VT screen of
// the window's size in whole cells. In the ANSI display the escape sequences go to the screen
// and only the text to the pipeline, so the lines, the capture file and the scripts see the
// same text in both; the cursor and editing keys and F1 to F12 send the terminal type's
// sequences; Shift+Page Up and Down and the wheel scroll through the screen's scroll-back.
//
// In both displays a drag of the left button selects text, which goes to the X primary
// selection; Ctrl+Shift+C or Ctrl+Insert copy it to the clipboard. The selection stays on its
// text as new lines push it up, and goes once that text has left the lines or the scroll-back. Ctrl+Shift+V or
// Shift+Insert paste the clipboard, the middle button the primary selection, as typed keys
// (pasted_text.h). Nothing is pasted while a file transfer has the port.
//
// Typed input never overtakes or drops: a paste goes to the line in pieces from the event
// loop (pending_keys.h), each as large as the port's transmit queue has room for and a few
// milliseconds allow, so the window keeps painting and taking keys meanwhile; keys typed (and
// characters uploaded) while a paste is on its way go after it, and a key typed while the
// transmit queue is full waits for room.
#pragma once

#include <QClipboard>
#include <QFont>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/comm.h"
#include "session/capture_file.h"
#include "session/clock.h"
#include "session/menu_state.h"
#include "session/notices.h"
#include "session/script_monitor_closer.h"
#include "session/script_step.h"
#include "session/session_state.h"
#include "session/user_questions.h"
#include "terminal/ansi_key.h"
#include "terminal/line_buffer.h"
#include "terminal/pending_keys.h"
#include "terminal/received_char_pipeline.h"
#include "terminal/serial_link.h"
#include "terminal/text_selection.h"
#include "terminal/ui/ansi_view.h"
#include "terminal/ui/line_painter.h"
#include "terminal/ui/terminal_scroll_bar.h"
#include "terminal/ui/terminal_surface.h"
#include "terminal/ui/terminal_view_model.h"

namespace korvane {

class ComInterior final : public QWidget, private TerminalSurface {
  Q_OBJECT

 public:
  // The shortest time between two paints of the window: one frame.
  static constexpr int kFrameInterval = 16;
  // Lines the mouse wheel scrolls per step.
  static constexpr int kWheelLines = 3;

  // What the terminal window works with; every reference must outlive the window.
  struct Links {
    SessionState& session;         // the session record the pipeline and the link keep
    MainWindowNotices& notices;    // the main window's notices
    UserQuestions& questions;      // the port's error messages
    MenuState& menu;               // items 8 and 6, greyed when the port cannot be opened
    CaptureFile& capture;          // the main window's capture file
    std::function<void()> captureFailed;  // a line could not be written to it
    ScriptMonitorCloser& monitor;  // disposes of the script monitor when a dial fails
    Clock& clock;                  // the poll's time budget
    std::string programDirectory;  // where KORVANE.PRM is kept
    SerialLink::PortOpener opener = &OpenComm;  // how the port is opened
  };

  // Construction is the window's set-up as well: the buffer, pipeline and serial link are
  // made, the link opens the port (KORVANE.PRM from the program directory; when the port
  // cannot be opened the user is told and menu items 8 and 6 are greyed), the window takes
  // the keyboard focus and the 10 ms poll starts.
  //
  // - parent: the main window's client area; the main window places the terminal window.
  // - scrollBar: the main window's scroll bar (control 100), or null. The terminal window
  //   handles its notifications itself (connected here); the main window must not pass them on
  //   again.
  ComInterior(QWidget* parent, TerminalScrollBar* scrollBar, const Links& links);
  // Stores the port parameters in KORVANE.PRM, closes the port and stops the poll.
  ~ComInterior() override;

  // The parts the window owns.
  LineBuffer& Lines() { return lines_; }
  const LineBuffer& Lines() const { return lines_; }
  const TerminalViewModel& View() const { return view_; }
  ReceivedCharPipeline& Pipeline() { return pipeline_; }
  SerialLink& Link() { return link_; }
  // The one way to write to the port (the serial link).
  PortWriter& Port() { return link_; }

  // The script runner offered the received lines and the idle empty line; null for none.
  void SetScriptStepRunner(ScriptStepRunner* runner);

  // A character from the serial line, and a typed one straight into the pipeline.
  void ReceiveChar(uint8_t ch);
  void TypeChar(uint8_t ch);
  // A character typed as the user types it (a key, or an uploaded character): the view goes
  // back to the newest lines first, and the character goes after any typed input still
  // waiting for the line (a paste), or waits itself while the transmit queue is full.
  void TypeKey(uint8_t ch);
  // Whether a character typed now goes to the line at once: nothing typed waits before it and
  // the transmit queue has room.
  bool ReadyForTyping();
  // The typed input still waiting for the line (the rest of a paste, keys typed meanwhile).
  size_t PendingKeyCount() const { return pending_keys_.Size(); }

  // The main window's size change: the view follows the newest lines again.
  void FollowNewestLines() { view_.FollowNewestLines(); }

  // The scroll bar's notification; the constructor connects it to the scroll bar.
  void ScrollBarNotification() { view_.OnScrollBarNotification(); }

  // Whether changes wait for the next frame's paint.
  bool FramePending() const { return frame_pending_; }
  // The poll's present pace in milliseconds: SerialLink::kPollInterval while anything is in
  // progress, kIdlePollInterval while the line is idle.
  int PollInterval() const { return poll_timer_.interval(); }

  // The font the window paints in, and one row's height.
  const QFont& TerminalFont() const { return font_; }
  int RowHeight() const { return view_.RowHeight(); }

  // The display: the ANSI display, or the line display (false).
  void SetAnsiDisplay(bool on);
  bool AnsiDisplay() const { return ansi_; }
  AnsiView& Ansi() { return ansi_view_; }
  const AnsiView& Ansi() const { return ansi_view_; }

  // The text selected with the mouse (UTF-8), and the two ways out of the window: to the
  // clipboard, and from a clipboard (Clipboard or Selection) as typed keys.
  std::string SelectedText() const;
  void CopySelection();
  void Paste(QClipboard::Mode mode);

  // The beep; QApplication::beep unless replaced (tests count it).
  void SetBeep(std::function<void()> beep) { beep_ = std::move(beep); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // Tab is a character for the session, not a move to the next control.
  bool focusNextPrevChild(bool next) override;

 private:
  // TerminalSurface.
  int ClientWidth() const override { return width(); }
  int ClientHeight() const override { return height(); }
  void RepaintAll() override;
  void Repaint(const PixelRect& area) override;
  void ScrollUp(int pixels) override;
  void Beep() override;
  void TakeFocus() override;

  void Poll();
  // Sets the next tick's pace; while idle, the port's event handle watches for bytes.
  void PaceTicks(bool busy);
  // A byte arrived while the line was idle.
  void OnInputArrived();
  // Marks a part of the window to be painted at the next frame.
  void MarkForFrame(const QRect& area);
  // Both displays back to their newest lines, as a key the user types brings them.
  void ReturnToNewest();
  // A key of the ANSI display, as typed: after the typed input that waits, like TypeKey.
  void TypeAnsiKey(AnsiKey key, KeyModifiers modifiers);
  // Hands waiting typed input to the line, as much as the transmit queue takes and one
  // slice of time allows; the rest is left for a later turn of the event loop.
  void SendPendingKeys();
  // Another turn for the waiting input after `ms` milliseconds (0: the next turn).
  void ScheduleKeys(int ms);
  // Marks what the ANSI screen changed for the next frame.
  void TakeAnsiChanges();
  // Tells the port the display's terminal type and grid (a telnet host asks for them).
  void TellTerminal();
  // Scrolls the display that is shown back (rows < 0) or forth.
  void ScrollDisplay(int rows);
  // The ANSI key a key press stands for, if any.
  static bool AnsiKeyOf(int key, AnsiKey& out);
  // The cell boundary at a point of the window, in the text rows of the display shown.
  CellBoundary BoundaryAt(const QPoint& point) const;
  // The oldest text row the display shown still holds; the selection goes once it reaches
  // before it.
  int64_t OldestTextRow() const;
  int Columns() const;

  SessionState& session_;
  Clock& clock_;
  QFont font_;
  int ascent_ = 0;
  int advance_ = 0;
  LineBuffer lines_;
  TerminalViewModel view_;
  LinePainter painter_;
  SerialLink link_;
  ReceivedCharPipeline pipeline_;
  QTimer poll_timer_;
  // Watches the port's event handle while the line is idle; null without one.
  std::unique_ptr<QSocketNotifier> input_watch_;
  int watched_port_ = -1;
  QTimer frame_timer_;
  // What changed since the last frame, to be painted at the next.
  QRect dirty_;
  bool frame_pending_ = false;
  int wheel_delta_ = 0;  // the part of a wheel step not yet scrolled
  AnsiView ansi_view_;
  bool ansi_ = false;
  TextSelection selection_;
  bool selecting_ = false;  // the left button is held since a press in the window
  PendingKeys pending_keys_;
  QTimer keys_timer_;
  bool sending_keys_ = false;  // SendPendingKeys runs (a message box may turn the loop)
  // The rows of the line display as last painted, for the mouse, and the buffer's dropped
  // lines then (a row's text row is its line plus those).
  std::vector<TerminalViewModel::PaintRow> painted_rows_;
  int64_t painted_dropped_ = 0;
  std::function<void()> beep_;
};

}  // namespace korvane
