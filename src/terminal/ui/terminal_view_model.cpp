#include "terminal/ui/terminal_view_model.h"

#include <algorithm>

namespace korvane {

namespace {
constexpr char kCarriageReturn = 13;
}  // namespace

TerminalViewModel::TerminalViewModel(const LineBuffer& lines, TerminalSurface& surface,
                                     ScrollBarControl* scrollBar)
    : lines_(lines), surface_(surface), scroll_bar_(scrollBar) {}

void TerminalViewModel::SetFontMetrics(int charHeight, int charAdvance) {
  char_height_ = std::max(0, charHeight);
  char_advance_ = std::max(0, charAdvance);
}

int TerminalViewModel::VisibleRows() const {
  return std::max(0, surface_.ClientHeight()) / RowHeight();
}

int TerminalViewModel::CaretRowY(int rowHeight) const {
  const int count = lines_.Count();
  return count == 0 ? 0 : (count - 1 - top_line_) * rowHeight;
}

void TerminalViewModel::MoveCaret(int x, int y) {
  // Without the focus there is no caret to move.
  if (!caret_.exists || (caret_.x == x && caret_.y == y)) return;
  surface_.Repaint(CaretRect());
  caret_.x = x;
  caret_.y = y;
  surface_.Repaint(CaretRect());
}

std::vector<TerminalViewModel::PaintRow> TerminalViewModel::Paint() {
  const int rowHeight = RowHeight();
  line_height_ = static_cast<int16_t>(rowHeight);
  const int count = lines_.Count();
  top_line_ = NewestTopLine();
  const int rows = std::min(VisibleRows(), count);

  const int first = IsFollowing() ? top_line_ : scroll_back_top_;
  std::vector<PaintRow> painted;
  painted.reserve(static_cast<size_t>(rows));
  for (int i = 0; i < rows; ++i) {
    const int index = first + i;
    if (index >= 0 && index < count) {
      painted.push_back({static_cast<int16_t>(index), i * rowHeight});
    } else {
      surface_.Beep();
      painted.push_back({-1, i * rowHeight});
    }
  }
  // The caret goes after the last line as it would be shown while following.
  MoveCaret(caret_x_, CaretRowY(line_height_));
  return painted;
}

void TerminalViewModel::Beep() {
  surface_.Beep();
}

void TerminalViewModel::TakeFocus() {
  surface_.TakeFocus();
}

int16_t TerminalViewModel::NewestTopLine() const {
  const int count = lines_.Count();
  const int rows = VisibleRows();
  return static_cast<int16_t>(rows < count ? count - rows : 0);
}

bool TerminalViewModel::UpdateAfterChar(int16_t /*linesBefore*/) {
  if (!shown_) return false;
  // For every character, so the thumb returns to the bottom; most find it there already.
  if (scroll_bar_ != nullptr) {
    if (scroll_bar_->RangeMin() != 0 || scroll_bar_->RangeMax() != top_line_) {
      scroll_bar_->SetRange(0, top_line_);
    }
    if (scroll_bar_->Position() != top_line_) scroll_bar_->SetPosition(top_line_);
  }
  return !IsFollowing();
}

void TerminalViewModel::DrawAfterChar(char ch, int16_t linesBefore, int16_t width) {
  if (!shown_) return;
  const int count = lines_.Count();
  const int grown = count - linesBefore;

  // A line end into the full buffer dropped the oldest line: every row changes.
  if (ch == kCarriageReturn && count == lines_.MaxLines() && grown == 0) {
    caret_x_ = width;  // the new last line is empty; the paint puts the caret at its start
    MoveCaret(0, caret_.y);
    surface_.RepaintAll();
    return;
  }

  const int rowHeight = RowHeight();
  const int rows = VisibleRows();
  if (count > rows && grown > 0) {
    // A new line that no longer fits: everything moves up one row.
    ++top_line_;
    MoveCaret(0, caret_.y);
    surface_.ScrollUp(rowHeight);
    const int fillTop = (count - 1 - top_line_) * rowHeight;
    surface_.Repaint({0, fillTop, surface_.ClientWidth(), surface_.ClientHeight() - fillTop});
  }

  // The last line is drawn over itself, and the strip after its end is wiped so that a
  // character a backspace removed disappears (at least one character wide, whatever the font).
  const int y = CaretRowY(rowHeight);
  surface_.Repaint({0, y, width + std::max(kWipeWidth, char_advance_), rowHeight});

  MoveCaret(width, y);
  caret_x_ = width;
}

void TerminalViewModel::SetShown(bool shown) {
  if (shown == shown_) return;
  shown_ = shown;
  if (!shown) {
    scroll_back_top_ = kFollowing;
    return;
  }
  top_line_ = NewestTopLine();
  if (scroll_bar_ != nullptr) scroll_bar_->SetRange(0, top_line_);
  ReturnToNewestLines();
}

void TerminalViewModel::OnFocusGained() {
  caret_.exists = true;
  ReturnToNewestLines();
}

void TerminalViewModel::ReturnToNewestLines() {
  // The end of the last line, also when text arrived while the view was scrolled back.
  caret_x_ = lines_.LastLineWidth();
  if (caret_.exists) {
    caret_.x = caret_x_;
    caret_.y = CaretRowY(line_height_);
    surface_.Repaint(CaretRect());
  }
  scroll_back_top_ = kFollowing;
  if (scroll_bar_ != nullptr) scroll_bar_->SetPosition(lines_.Count() - 1);
  surface_.RepaintAll();
}

void TerminalViewModel::ScrollBy(int lines) {
  if (scroll_bar_ == nullptr || lines == 0) return;
  if (IsFollowing()) {
    OnScrollBarNotification();  // freezes the view, unless everything fits
    if (IsFollowing()) return;
  }
  scroll_bar_->SetPosition(scroll_bar_->Position() + lines);
  OnScrollBarNotification();
  if (lines > 0 && scroll_bar_->Position() >= scroll_bar_->RangeMax()) ReturnToNewestLines();
}

void TerminalViewModel::ShowLine(int16_t index) {
  const int rows = std::max(1, VisibleRows());
  const int first = IsFollowing() ? NewestTopLine() : scroll_back_top_;
  if (index < first) {
    ScrollBy(index - first);
  } else if (index >= first + rows) {
    ScrollBy(index - (first + rows - 1));
  }
}

void TerminalViewModel::OnFocusLost() {
  if (!caret_.exists) return;
  caret_x_ = static_cast<int16_t>(caret_.x);
  surface_.Repaint(CaretRect());
  caret_.exists = false;
}

void TerminalViewModel::OnScrollBarNotification() {
  if (scroll_bar_ == nullptr) return;
  int32_t& remembered = remembered_position_;
  if (IsFollowing()) {
    const int top = lines_.Count() - VisibleRows();
    // Everything fits: the view keeps following.
    if (top < 0) return;
    // Freeze the view on the lines it shows; nothing is repainted. Those lines are what the
    // next notification compares the thumb with.
    scroll_back_top_ = static_cast<int16_t>(top);
    scroll_bar_->SetRange(0, top);
    remembered = top;
    return;
  }
  scroll_back_top_ = static_cast<int16_t>(scroll_bar_->Position());
  if (scroll_back_top_ != remembered) surface_.RepaintAll();
  remembered = scroll_back_top_;
}

void TerminalViewModel::FollowNewestLines() {
  if (IsFollowing()) return;
  scroll_back_top_ = kFollowing;
  surface_.RepaintAll();
}

}  // namespace korvane
