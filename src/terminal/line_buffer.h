// The terminal's text: the most recent lines, oldest first, at most MaxLines of them (the
// terminal session uses 1000), each at most 255 ANSI characters. It is a plain line store, not
// a screen: a carriage return starts a new line, a backspace removes the last character of
// the last line, a line feed changes nothing, and every other character (control characters
// too) is stored as it is. When a new line would exceed MaxLines the oldest line goes.
//
// AddChar reports the pixel width of the last line, measured with the caller's measure of one
// character (a fixed-pitch font gives every character the same advance). The width of the last
// line is kept as characters come and go, so a character costs the same however long its line.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace korvane {

class LineBuffer {
 public:
  // The longest line.
  static constexpr int16_t kMaxLineLength = 255;
  // The number of lines the terminal session keeps.
  static constexpr int16_t kTerminalLines = 1000;

  // Pixel width of one character.
  using CharMeasure = std::function<int16_t(char)>;

  // An empty buffer of at most maxLines lines (at least 1) whose characters are each
  // charAdvance pixels wide.
  LineBuffer(int16_t maxLines, int16_t charAdvance);
  // The same with a measure per character.
  LineBuffer(int16_t maxLines, CharMeasure measure);

  int16_t MaxLines() const { return max_lines_; }
  // Every character is now charAdvance pixels wide (another font); the last line's width is
  // measured afresh.
  void SetCharAdvance(int16_t charAdvance);

  // Applies one character and sets width to the pixel width of the last line after it (0 for
  // an empty line, and after a carriage return).
  void AddChar(char ch, int16_t& width);
  // Applies a run of characters as AddChar one by one would, and sets width as the last of
  // them would. A run of characters that only lengthen the last line (no backspace, line feed
  // or carriage return, and a line to add them to) costs one append.
  void AddText(std::string_view text, int16_t& width);
  // Where the first backspace, line feed or carriage return of `text` is, from `from` on
  // (npos when none): the characters that do more to the buffer than lengthen its last line.
  static size_t FindLineControl(std::string_view text, size_t from = 0);

  // Number of lines, 0 to MaxLines.
  int16_t Count() const { return static_cast<int16_t>(lines_.size()); }
  // How many lines have been dropped from the front since the buffer was made: line `index`
  // is the session's line number DroppedLines() + index, a number that stays with its text.
  int64_t DroppedLines() const { return dropped_; }
  // The line at index 0 (oldest) to Count() - 1 (the one being written to).
  const std::string& Line(int16_t index) const { return lines_.at(static_cast<size_t>(index)); }

  // The pixel width of a text: the sum of the widths of its characters; 0 for an empty text.
  // Limited to the largest 16-bit value.
  int16_t LineWidth(std::string_view text) const;
  // The last line's width as AddChar reports it (0 with no line), kept as characters come.
  int16_t LastLineWidth() const;

 private:
  // Appends a line, dropping the oldest first when the buffer is full.
  void Insert(std::string line);
  int32_t Measure(char ch) const { return measure_ ? measure_(ch) : 0; }

  int16_t max_lines_;
  CharMeasure measure_;
  std::deque<std::string> lines_;
  int32_t last_width_ = 0;  // the sum of the last line's character widths
  int64_t dropped_ = 0;
};

}  // namespace korvane
