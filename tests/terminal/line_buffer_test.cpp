/*
 * Checks how characters edit the last line of a LineBuffer, how line length and line count are
 * capped, and which width is reported for the line being written. Feed pushes text through AddChar
 * and returns the last width reported, while LinesOf copies the lines out, so a test compares
 * whole contents after a run of input. A carriage return opens a new line, a backspace works on
 * the last line, and a line feed leaves the contents alone. The closing test holds AddText to the
 * result of AddChar.
 */
#include "terminal/line_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane {
namespace {

constexpr int16_t kAdvance = 8;

std::vector<std::string> LinesOf(const LineBuffer& buffer) {
  std::vector<std::string> lines;
  for (int16_t i = 0; i < buffer.Count(); ++i) lines.push_back(buffer.Line(i));
  return lines;
}

// The width starts at -1, which no line measures, so a width that AddChar leaves unset fails the
// comparison. Empty text returns the -1.
int16_t Feed(LineBuffer& buffer, const std::string& text) {
  int16_t width = -1;
  for (char c : text) buffer.AddChar(c, width);
  return width;
}

struct EditCase {
  const char* name;
  std::string input;
  std::vector<std::string> lines;
  int16_t width;  // in characters
};

class LineBufferEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(LineBufferEdit, LeavesLinesAndWidth) {
  const EditCase& c = GetParam();
  LineBuffer buffer(LineBuffer::kTerminalLines, kAdvance);
  const int16_t width = Feed(buffer, c.input);
  EXPECT_EQ(LinesOf(buffer), c.lines);
  EXPECT_EQ(width, c.width * kAdvance);
}

// In "A\rB\b\b\b" the first backspace removes B and the other two find an empty last line, so "A"
// stays untouched. With no line in the buffer, a backspace is stored like a letter and counts one
// advance.
INSTANTIATE_TEST_SUITE_P(
    Characters, LineBufferEdit,
    ::testing::Values(EditCase{"FirstLetter", "A", {"A"}, 1},
                      EditCase{"BackspaceEditsLastLine", "AB\bC", {"AC"}, 2},
                      EditCase{"BackspaceOnEmptyLastLine", "A\r\b", {"A", ""}, 0},
                      EditCase{"BackspaceIntoEmptyBufferIsStored", "\b", {"\b"}, 1},
                      EditCase{"BackspaceNeverJoinsLines", "A\rB\b\b\b", {"A", ""}, 0},
                      EditCase{"BackspaceToEmptyLine", "AB\b\b", {""}, 0},
                      EditCase{"TwoCarriageReturns", "\r\r", {"", ""}, 0},
                      EditCase{"LineFeedChangesNothing", "AB\n", {"AB"}, 2},
                      EditCase{"LineFeedIntoEmptyBuffer", "\n", {}, 0},
                      EditCase{"ControlCharactersStored", "\t\x1b\a", {"\t\x1b\a"}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineBuffer, LineStopsAt255Characters) {
  LineBuffer buffer(LineBuffer::kTerminalLines, kAdvance);
  std::string text;
  for (int i = 0; i < 300; ++i) text.push_back(static_cast<char>('a' + i % 26));
  // The 45 characters past the limit are dropped, not wrapped, so the width stays at 255 * 8 =
  // 2040.
  EXPECT_EQ(Feed(buffer, text), 255 * kAdvance);
  ASSERT_EQ(buffer.Count(), 1);
  EXPECT_EQ(buffer.Line(0), text.substr(0, 255));

  // A backspace makes room for one more character again.
  EXPECT_EQ(Feed(buffer, "\bZ"), 255 * kAdvance);
  EXPECT_EQ(buffer.Line(0), text.substr(0, 254) + "Z");
}

TEST(LineBuffer, KeepsTheNewest1000Lines) {
  LineBuffer buffer(LineBuffer::kTerminalLines, kAdvance);
  Feed(buffer, "A\rB");  // line 0 "A", line 1 "B"
  while (buffer.Count() < 1000) Feed(buffer, "\r");
  EXPECT_EQ(buffer.Line(0), "A");

  EXPECT_EQ(buffer.DroppedLines(), 0);
  Feed(buffer, "\r");
  EXPECT_EQ(buffer.Count(), 1000);
  EXPECT_EQ(buffer.Line(0), "B");
  EXPECT_EQ(buffer.Line(999), "");
  EXPECT_EQ(buffer.DroppedLines(), 1) << "line numbers stay with their text";

  // Writing into the last line of a full buffer drops nothing.
  Feed(buffer, "xy\b");
  EXPECT_EQ(buffer.Count(), 1000);
  EXPECT_EQ(buffer.Line(0), "B");
  EXPECT_EQ(buffer.Line(999), "x");
}

TEST(LineBuffer, ThousandCarriageReturnsFillIt) {
  LineBuffer buffer(LineBuffer::kTerminalLines, kAdvance);
  // In an empty buffer the first carriage return makes one empty line, not two, so 1000 of them
  // give exactly 1000 lines.
  for (int i = 0; i < 1000; ++i) Feed(buffer, "\r");
  EXPECT_EQ(buffer.Count(), 1000);
  Feed(buffer, "\r");
  EXPECT_EQ(buffer.Count(), 1000);
}

TEST(LineBuffer, WidthComesFromTheCallersMeasure) {
  LineBuffer buffer(10, [](char c) -> int16_t { return c == 'W' ? 12 : 5; });
  // The widths add up per character: 12 + 5 + 12 = 29.
  EXPECT_EQ(Feed(buffer, "WiW"), 29);
  EXPECT_EQ(buffer.LineWidth(""), 0);
}

// A run of characters applied at once leaves the lines and the width that the same characters
// one by one leave, on a line begun or not, with line controls inside and past the longest line.
TEST(LineBuffer, TextAtOnceActsAsCharacterByCharacter) {
  struct Case {
    const char* what;
    std::string before;  // applied one by one first
    std::string text;
  };
  const Case cases[] = {
      {"onto a line", "ab", "WiWx"},
      {"into an empty buffer", "", "WiW"},
      {"onto an empty line", "ab\r", "cd"},
      {"controls inside", "ab", "c\bd\re\nf\t"},
      {"past the longest line", std::string(250, 'i'), std::string(10, 'W')},
      {"onto a full line", std::string(255, 'i'), "WW"},
      {"nothing", "ab", ""},
  };
  const auto measure = [](char c) -> int16_t { return c == 'W' ? 12 : 5; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LineBuffer single(10, measure);
    LineBuffer whole(10, measure);
    const int16_t singleWidth = Feed(single, c.before + c.text);
    Feed(whole, c.before);
    int16_t wholeWidth = -1;
    // The width must be set even for empty text: in the last case the line "ab" measures 10, and a
    // leftover -1 would differ.
    whole.AddText(c.text, wholeWidth);
    EXPECT_EQ(LinesOf(whole), LinesOf(single));
    EXPECT_EQ(wholeWidth, singleWidth);
    EXPECT_EQ(whole.LastLineWidth(), single.LastLineWidth());
  }
}

}  // namespace
}  // namespace korvane
