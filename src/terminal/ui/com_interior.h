// The terminal window "ComInterior": the child of the main window that shows the session. It
// keeps the terminal session (terminal_session.h: the port, the received-character pipeline,
// the line buffer and the ANSI screen, the typed input waiting for the line) as its member and
// is its display: it paints the session's screens, maps keys and the mouse to the session's
// calls, and runs the timers the session asks for. The window paints the lines in the
// fixed-pitch system font, one row per line (row height = font height + 2), on the workspace
// colour, with a 2 x 16 caret after the last line while it has the keyboard focus. What it
// shows, and how it follows or stays scrolled back with the main window's scroll bar, is the
// view logic's (TerminalViewModel); this class is its window.
//
// The port's event handle drives the receiving: it wakes the window whenever bytes wait, busy or
// idle, and each wake takes what the port has for up to a few milliseconds before the event loop
// turns again (paints, keys, timers), so a flood is taken as fast as the window can handle it.
// Ticks run only for what counts them (a dial, a script, a transfer: every 10 ms); with nothing
// in progress the window sleeps until a byte arrives. A port without an event handle is polled
// every 10 ms while anything is in progress and every 100 ms while the line is idle.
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
// Two displays: the line display above, and the ANSI display (ansi_view.h), a VT screen of a
// fixed grid (80 x 25 unless set otherwise) scaled to fit the window, or of the window's size in
// whole cells. In the ANSI display the escape sequences go to the screen
// and only the text to the pipeline, so the lines, the capture file and the scripts see the
// same text in both; the cursor and editing keys and F1 to F12 send the terminal type's
// sequences; Shift+Page Up and Down and the wheel scroll through the screen's scroll-back.
//
// In both displays a drag of the left button selects text, which goes to the X primary
// selection; Ctrl+Shift+C or Ctrl+Insert copy it to the clipboard. The selection stays on its
// text as new lines push it up, and goes once that text has left the lines or the scroll-back.
// Ctrl+Shift+V or Shift+Insert paste the clipboard, the middle button the primary selection, as
// typed keys (the session's Paste). Nothing is pasted while a file transfer has the port.
// Ctrl+Shift+F opens the find bar (find_bar.h) over the top right corner: a match in the
// display shown is selected and scrolled into view.
//
// Typed input never overtakes or drops: a paste goes to the line in pieces from the event
// loop, each as large as the port's transmit queue has room for and a few milliseconds allow,
// so the window keeps painting and taking keys meanwhile; keys typed (and characters uploaded)
// while a paste is on its way go after it, and a key typed while the transmit queue is full
// waits for room.
#pragma once

#include <QClipboard>
#include <QFont>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "terminal/ansi_key.h"
#include "terminal/line_buffer.h"
#include "terminal/terminal_display.h"
#include "terminal/terminal_session.h"
#include "terminal/text_search.h"
#include "terminal/text_selection.h"
#include "terminal/ui/ansi_view.h"
#include "terminal/ui/find_bar.h"
#include "terminal/ui/line_painter.h"
#include "terminal/ui/terminal_scroll_bar.h"
#include "terminal/ui/terminal_surface.h"
#include "terminal/ui/terminal_view_model.h"

namespace korvane {

class ComInterior final : public QWidget, private TerminalSurface, private TerminalDisplay {
  Q_OBJECT

 public:
  // The shortest time between two paints of the window: one frame.
  static constexpr int kFrameInterval = 16;
  // Lines the mouse wheel scrolls per step.
  static constexpr int kWheelLines = 3;

  // Construction is the window's set-up as well: the session is made with `links` and opens
  // the port (KORVANE.PRM from the program directory; when the port cannot be opened the user
  // is told and menu items 8 and 6 are greyed), the window takes the keyboard focus and the
  // first tick of the poll is due in 10 ms.
  //
  // - parent: the main window's client area; the main window places the terminal window.
  // - scrollBar: the main window's scroll bar (control 100), or null. The terminal window
  //   handles its notifications itself (connected here); the main window must not pass them on
  //   again.
  ComInterior(QWidget* parent, TerminalScrollBar* scrollBar, TerminalSession::Links links);
  // Stores the port parameters in KORVANE.PRM, closes the port and stops the poll.
  ~ComInterior() override;

  // The session the window shows.
  TerminalSession& Session() { return session_; }
  const TerminalSession& Session() const { return session_; }
  // What the line display paints.
  const LineBuffer& Lines() const { return session_.Lines(); }
  const TerminalViewModel& View() const { return view_; }

  // A character typed as the user types it (a key, or an uploaded character): the view goes
  // back to the newest lines first, and the character goes after any typed input still
  // waiting for the line (a paste), or waits itself while the transmit queue is full.
  void TypeKey(uint8_t ch);

  // The main window's size change: the view follows the newest lines again.
  void FollowNewestLines() { view_.FollowNewestLines(); }

  // The scroll bar's notification; the constructor connects it to the scroll bar.
  void ScrollBarNotification() { view_.OnScrollBarNotification(); }

  // Whether changes wait for the next frame's paint.
  bool FramePending() const { return frame_pending_; }
  // The poll's present tick in milliseconds (TerminalSession::PollPace::Interval), or
  // TerminalSession::kNoTick while only the event handle wakes the window.
  int PollInterval() const {
    return poll_timer_.isActive() ? poll_timer_.interval() : TerminalSession::kNoTick;
  }
  // The session record may have changed outside a poll (a command or a notice has started a
  // dial, a script or a transfer): while no tick runs, a poll comes at the next turn of the
  // event loop and sets the pace anew.
  void FollowSessionState();
  // Whether the port's event handle is watched now.
  bool WatchingInput() const { return input_watch_ && input_watch_->isEnabled(); }

  // The font the window paints in (the line display's rows and the ANSI display's cells take
  // its size), and one row's height.
  void SetTerminalFont(const QFont& font);
  const QFont& TerminalFont() const { return font_; }
  int RowHeight() const { return view_.RowHeight(); }

  // The display: the ANSI display, or the line display (false).
  void SetAnsiDisplay(bool on);
  bool AnsiDisplay() const { return session_.AnsiDisplay(); }
  // The line's character set (see TerminalSession::SetLineCharset).
  void SetLineCharset(LineCharset charset) { session_.SetLineCharset(charset); }
  AnsiView& Ansi() { return ansi_view_; }
  const AnsiView& Ansi() const { return ansi_view_; }
  // The ANSI display's grid (80 x 25 until set); the port is told a grid that changed.
  void SetAnsiGrid(const AnsiGrid& grid);

  // The text selected with the mouse (UTF-8), and the two ways out of the window: to the
  // clipboard, and from a clipboard (Clipboard or Selection) as typed keys.
  std::string SelectedText() const;
  void CopySelection();
  void Paste(QClipboard::Mode mode);

  // The text of the display shown, its scroll-back and its screen (or its lines), for searching
  // and saving; the rows read the session as it is when they are read.
  TextRows ShownRows() const;
  std::string ShownText() const { return RowsText(ShownRows()); }
  // The find bar (Ctrl+Shift+F) opened; a match is selected and scrolled into view.
  void OpenFindBar();
  FindBar& Finder() { return *find_bar_; }
  // Looks for the text as the find bar asks (FindBar::Finder).
  bool FindText(const std::string& text, SearchDirection direction, bool again);

  // The beep; QApplication::beep unless replaced (tests count it).
  void SetBeep(std::function<void()> beep) { beep_ = std::move(beep); }
  // What runs a ZMODEM receive when the received bytes show a sender's start; empty: nothing
  // (the start is dropped).
  void SetZmodemStart(std::function<void()> start) { zmodem_start_ = std::move(start); }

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

  // TerminalDisplay: both displays back to their newest lines, as a key the user types brings
  // them; the ANSI screen's changes marked for the next frame.
  void ReturnToNewest() override;
  void ScreenChanged() override { TakeAnsiChanges(); }

  // A tick of the poll.
  void Poll();
  // Sets the next tick's pace, and whether the port's event handle is watched.
  void PaceTicks(const TerminalSession::PollPace& pace);
  // The event handle says bytes wait: a poll at once.
  void OnInputArrived();
  // Marks a part of the window to be painted at the next frame.
  void MarkForFrame(const QRect& area);
  // A key of the ANSI display, as typed: after the typed input that waits, like TypeKey.
  void TypeAnsiKey(AnsiKey key, KeyModifiers modifiers);
  // A turn of the waiting typed input (the session's SendPendingKeys); the rest is left for a
  // later turn of the event loop.
  void SendPendingKeys();
  // A poll at the next turn when typing took error bits from the port for the poll to judge.
  void CheckHeldErrors();
  // Another turn for the waiting input after `ms` milliseconds (0: the next turn).
  void ScheduleKeys(int ms);
  // Marks what the ANSI screen changed for the next frame.
  void TakeAnsiChanges();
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

  QFont font_;
  int ascent_ = 0;
  int advance_ = 0;  // set by the constructor and SetTerminalFont only
  TerminalSession session_;
  TerminalViewModel view_;
  LinePainter painter_;
  QTimer poll_timer_;
  // Watches the port's event handle; null without one.
  std::unique_ptr<QSocketNotifier> input_watch_;
  int watched_port_ = -1;
  QTimer frame_timer_;
  // What changed since the last frame, to be painted at the next.
  QRect dirty_;
  bool frame_pending_ = false;
  bool whole_marked_ = false;  // dirty_ holds the whole window
  int wheel_delta_ = 0;        // the part of a wheel step not yet scrolled
  AnsiView ansi_view_;
  TextSelection selection_;
  bool selecting_ = false;  // the left button is held since a press in the window
  QTimer keys_timer_;
  // The rows of the line display as last painted, for the mouse, and the buffer's dropped
  // lines then (a row's text row is its line plus those).
  std::vector<TerminalViewModel::PaintRow> painted_rows_;
  int64_t painted_dropped_ = 0;
  std::function<void()> beep_;
  std::function<void()> zmodem_start_;
  FindBar* find_bar_ = nullptr;     // owned as a child
  std::optional<TextMatch> match_;  // the find bar's last match
};

}  // namespace korvane
