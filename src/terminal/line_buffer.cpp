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

void LineBuffer::SetCharAdvance(int16_t charAdvance) {
  measure_ = [charAdvance](char) { return charAdvance; };
  last_width_ =
      lines_.empty() ? 0 : int32_t{charAdvance} * static_cast<int32_t>(lines_.back().size());
}

void LineBuffer::Insert(std::string line) {
  if (lines_.size() >= static_cast<size_t>(max_lines_)) {
    lines_.pop_front();
    ++dropped_;
  }
  last_width_ = 0;
  for (char c : line) last_width_ += Measure(c);
  lines_.push_back(std::move(line));
}

int16_t LineBuffer::LastLineWidth() const {
  return static_cast<int16_t>(
      std::clamp<int32_t>(last_width_, 0, std::numeric_limits<int16_t>::max()));
}

void LineBuffer::AddChar(char ch, int16_t& width) {
  if (ch == kBackspace && !lines_.empty()) {
    // Removes the last character of the last line; never joins it with the line before.
    std::string& last = lines_.back();
    if (!last.empty()) {
      last_width_ -= Measure(last.back());
      last.pop_back();
    }
    width = LastLineWidth();
    return;
  }
  if (ch == kLineFeed) {
    width = LastLineWidth();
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
    last_width_ += Measure(ch);
  }
  width = LastLineWidth();
}

size_t LineBuffer::FindLineControl(std::string_view text, size_t from) {
  // A loop of its own: the text is mostly long runs, which a search for any of a set of
  // characters would look through once for every character of the run.
  for (size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (c == kBackspace || c == kLineFeed || c == kCarriageReturn) return i;
  }
  return std::string_view::npos;
}

void LineBuffer::AddText(std::string_view text, int16_t& width) {
  const bool lengthens = !lines_.empty() && FindLineControl(text) == std::string_view::npos;
  if (!lengthens) {
    for (char ch : text) AddChar(ch, width);
    if (text.empty()) width = LastLineWidth();
    return;
  }
  std::string& last = lines_.back();
  const size_t room =
      static_cast<size_t>(kMaxLineLength) - std::min(last.size(), size_t{kMaxLineLength});
  text = text.substr(0, std::min(room, text.size()));
  for (char ch : text) last_width_ += Measure(ch);
  last.append(text);
  width = LastLineWidth();
}

int16_t LineBuffer::LineWidth(std::string_view text) const {
  int32_t sum = 0;
  for (char c : text) sum += Measure(c);
  return static_cast<int16_t>(std::clamp<int32_t>(sum, 0, std::numeric_limits<int16_t>::max()));
}

}  // namespace korvane
