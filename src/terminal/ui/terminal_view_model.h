// What the terminal window shows and how it follows the session, without a window system:
// the row geometry, the paint (which lines go in which rows, where the caret sits), the
// drawing after each character that reached the line buffer, the caret's life between focus
// gain and loss, and the two modes with the scroll bar.
//
// - Following (ScrollBackTop = -1): the last rows of the buffer are shown; a new line that no
//   longer fits scrolls the view up one row; a carriage return into the full buffer (1000
//   lines) repaints the whole window instead.
// - Scrolled back (ScrollBackTop >= 0): entered by the first scroll bar notification while
//   the buffer holds more lines than rows. New text is stored but not drawn; the view shows
//   the rows from ScrollBackTop and repaints when the thumb moves. The keyboard focus (or a
//   size change) returns to following.
//
// The model is the received-character pipeline's TerminalView: UpdateAfterChar is the scroll
// bar bookkeeping, DrawAfterChar the display of the change.
#pragma once

#include <cstdint>
#include <vector>

#include "terminal/line_buffer.h"
#include "terminal/terminal_view.h"
#include "terminal/ui/scroll_bar_control.h"
#include "terminal/ui/terminal_surface.h"

namespace korvane {

// ScrollBackTop while the view follows the newest lines.
inline constexpr int16_t kFollowing = -1;
// The caret: a solid bar 2 pixels wide and 16 high.
inline constexpr int kCaretWidth = 2;
inline constexpr int kCaretHeight = 16;
// The strip after the end of the last line that is wiped when that line is drawn.
inline constexpr int kWipeWidth = 10;

class TerminalViewModel final : public TerminalView {
 public:
  // One row of a paint: the buffer index of the line to draw at y, or -1 for a row whose line
  // is not in the buffer (it beeped and stays empty).
  struct PaintRow {
    int16_t line;
    int y;
    friend bool operator==(const PaintRow&, const PaintRow&) = default;
  };

  // The caret; it exists only while the window has the keyboard focus.
  struct Caret {
    bool exists = false;
    int x = 0;
    int y = 0;
  };

  // The buffer, surface and scroll bar must outlive the model; scrollBar may be null (no
  // scroll bar: its part is skipped).
  TerminalViewModel(const LineBuffer& lines, TerminalSurface& surface, ScrollBarControl* scrollBar);

  // The font's character height (ascent + descent) and its advance per character, both in
  // pixels. A row is charHeight + 2 high.
  void SetFontMetrics(int charHeight, int charAdvance);
  // A scroll bar in place of the one given at construction; null when it has gone.
  void SetScrollBar(ScrollBarControl* scrollBar) { scroll_bar_ = scrollBar; }
  int RowHeight() const { return char_height_ + 2; }
  // The number of whole rows in the client area.
  int VisibleRows() const;

  // The window's fields.
  int16_t LineHeight() const { return line_height_; }  // row height as of the last paint
  int16_t CaretX() const { return caret_x_; }
  int16_t TopLine() const { return top_line_; }
  int16_t ScrollBackTop() const { return scroll_back_top_; }
  bool IsFollowing() const { return scroll_back_top_ == kFollowing; }
  const Caret& CaretState() const { return caret_; }
  // The caret's rectangle.
  PixelRect CaretRect() const { return {caret_.x, caret_.y, kCaretWidth, kCaretHeight}; }

  // The paint: sets LineHeight and (for following) TopLine from the client height, returns
  // the rows to draw, beeps for each row whose line is missing and places the caret after the
  // last line (for following mode, also while scrolled back).
  std::vector<PaintRow> Paint();

  // TerminalView.
  void Beep() override;
  void TakeFocus() override;
  // Moves the scroll bar's range to 0..TopLine and its thumb to TopLine, for every character
  // (also while scrolled back, so the thumb returns to the bottom while the view stays).
  // Returns true while scrolled back.
  bool UpdateAfterChar(int16_t linesBefore) override;
  // Shows the change in following mode: scrolls up one row for a new line that no longer
  // fits, or repaints everything for a line end into the full buffer; redraws the last line,
  // wipes the strip after its end (what a backspace removed) and puts the caret after it.
  void DrawAfterChar(char ch, int16_t linesBefore, int16_t width) override;

  // The keyboard focus arrived: the caret appears after the last line, the view returns to
  // following, the thumb goes to the bottom and the window is repainted.
  void OnFocusGained();
  // The keyboard focus went: the caret's x is kept in CaretX and the caret goes.
  void OnFocusLost();

  // The handler of every scroll bar notification (each action and each end of a scroll; the
  // control has already moved). While following, the first one freezes the view on the lines
  // it shows (nothing is repainted), unless everything fits; while scrolled back, the view
  // moves to the thumb's position and repaints when that position changed.
  void OnScrollBarNotification();

  // The main window's size change: back to following. Repaints when the view was scrolled
  // back.
  void FollowNewestLines();

  // Back to following as the keyboard focus brings it back, for a window that has the focus
  // already (a key typed while scrolled back): the caret after the last line, the thumb at the
  // bottom, the window repainted.
  void ReturnToNewestLines();

  // Scrolls the view by `lines` (negative: back to older lines) as the scroll bar would: from
  // following, the view first freezes on the lines it shows. Reaching the newest lines again
  // follows them. Does nothing without a scroll bar or while everything fits.
  void ScrollBy(int lines);
  // Scrolls as little as it takes for the buffer's line `index` to be in view.
  void ShowLine(int16_t index);

  // Whether the line display is the one shown. While another display (the ANSI screen) is,
  // received characters leave this one alone, since nothing of it is seen: its rows, caret and
  // scroll bar are brought up to the newest lines once it shows again.
  void SetShown(bool shown);

 private:
  // The first row's line while following: the newest lines fill the window.
  int16_t NewestTopLine() const;
  // The caret row's y for following mode: the last line's row, or 0 with an empty buffer.
  int CaretRowY(int rowHeight) const;
  void MoveCaret(int x, int y);

  const LineBuffer& lines_;
  TerminalSurface& surface_;
  ScrollBarControl* scroll_bar_;

  int char_height_ = 0;
  int char_advance_ = 0;

  int16_t line_height_ = 0;
  int16_t caret_x_ = 0;
  int16_t top_line_ = 0;
  int16_t scroll_back_top_ = kFollowing;
  bool shown_ = true;
  // The scroll bar position at the last scrolled-back notification, 0 at start.
  int32_t remembered_position_ = 0;
  Caret caret_;
};

}  // namespace korvane
