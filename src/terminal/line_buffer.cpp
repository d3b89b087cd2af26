#include "terminal/line_buffer.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace korvane {

namespace {
constexpr char kBackspace = 8;
constexpr char kLineFeed = 10;
constexpr char kCarriageReturn = 13;
}  // namespace

LineBuffer::LineBuffer(int16_t maxLines, int16_t charAdvance)
    : LineBuffer(maxLines, [charAdvance](char) { return charAdvance; }) {}

LineBuffer::LineBuffer(int16_t maxLines, CharMeasure measure)
    : max_lines_(std::max<int16_t>(maxLines, 1)), measure_(std::move(measure)) {}

void LineBuffer::Insert(std::string line) {
  if (lines_.size() >= static_cast<size_t>(max_lines_)) lines_.pop_front();
  lines_.push_back(std::move(line));
}

void LineBuffer::AddChar(char ch, int16_t& width) {
  if (ch == kBackspace && !lines_.empty()) {
    // Removes the last character of the last line; never joins it with the line before.
    std::string& last = lines_.back();
    if (!last.empty()) last.pop_back();
    width = LineWidth(last);
    return;
  }
  if (ch == kLineFeed) {
    width = lines_.empty() ? 0 : LineWidth(lines_.back());
    return;
  }
  if (ch == kCarriageReturn) {
    Insert(std::string());
    width = 0;
    return;
  }
  // Every other character, and a backspace into an empty buffer, is stored as it is.
  if (lines_.empty()) {
    Insert(std::string(1, ch));
  } else if (lines_.back().size() < static_cast<size_t>(kMaxLineLength)) {
    lines_.back().push_back(ch);
  }
  width = LineWidth(lines_.back());
}

int16_t LineBuffer::LineWidth(std::string_view text) const {
  int32_t sum = 0;
  for (char c : text) {
    sum += measure_ ? measure_(c) : 0;
    if (sum >= std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  }
  return static_cast<int16_t>(std::max<int32_t>(sum, 0));
}

}  // namespace korvane
