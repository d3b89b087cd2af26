#include "terminal/text_search.h"

#include <algorithm>

#include "platform/charset.h"
#include "platform/utf8.h"

namespace korvane {

namespace {

constexpr char32_t kBlank = U' ';
// The Latin-1 capitals that have a small letter 0x20 above them (all but the multiplication
// sign).
constexpr char32_t kFirstLatinCapital = 0xC0;
constexpr char32_t kLastLatinCapital = 0xDE;
constexpr char32_t kMultiplicationSign = 0xD7;
constexpr char32_t kCaseStep = 0x20;

char32_t Folded(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + kCaseStep;
  if (c >= kFirstLatinCapital && c <= kLastLatinCapital && c != kMultiplicationSign) {
    return c + kCaseStep;
  }
  return c;
}

std::u32string FoldedText(std::string_view utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    const std::optional<uint32_t> cp = DecodeUtf8(utf8, i);
    out.push_back(Folded(cp ? static_cast<char32_t>(*cp) : kReplacementCharacter));
  }
  return out;
}

// Where the text starts in the row's characters, at or after (or, looking older, at or before)
// character `at`; -1 when nowhere.
int MatchIn(const std::vector<RowCharacter>& row, const std::u32string& text, int at,
            SearchDirection direction) {
  const int last = static_cast<int>(row.size()) - static_cast<int>(text.size());
  const auto matchesAt = [&](int i) {
    for (size_t k = 0; k < text.size(); ++k) {
      if (Folded(row[static_cast<size_t>(i) + k].character) != text[k]) return false;
    }
    return true;
  };
  if (direction == SearchDirection::Newer) {
    for (int i = std::max(0, at); i <= last; ++i) {
      if (matchesAt(i)) return i;
    }
  } else {
    for (int i = std::min(at, last); i >= 0; --i) {
      if (matchesAt(i)) return i;
    }
  }
  return -1;
}

// The index of the character that starts at cell `column`, or the first after it.
int IndexAt(const std::vector<RowCharacter>& row, int column) {
  int i = 0;
  while (i < static_cast<int>(row.size()) && row[static_cast<size_t>(i)].column < column) ++i;
  return i;
}

}  // namespace

TextRows RowsOf(const AnsiScreen& screen) {
  TextRows rows;
  rows.first = screen.OldestTextRow();
  rows.end = screen.TextRowOf(screen.Rows());
  rows.row = [&screen](int64_t textRow) {
    std::vector<RowCharacter> out;
    const int row = static_cast<int>(screen.RowOfText(textRow));
    for (int c = 0; c < screen.Columns(); ++c) {
      const AnsiCell cell = screen.Cell(row, c);
      if (cell.width != 0) out.push_back({cell.glyph, c});
    }
    return out;
  };
  rows.endOf = [&screen](int64_t textRow, const RowCharacter& last) {
    const AnsiCell cell = screen.Cell(static_cast<int>(screen.RowOfText(textRow)), last.column);
    return last.column + std::max(1, static_cast<int>(cell.width));
  };
  return rows;
}

TextRows RowsOf(const LineBuffer& lines) {
  TextRows rows;
  rows.first = lines.DroppedLines();
  rows.end = lines.DroppedLines() + lines.Count();
  rows.row = [&lines](int64_t textRow) {
    std::vector<RowCharacter> out;
    const std::string& line = lines.Line(static_cast<int16_t>(textRow - lines.DroppedLines()));
    out.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
      out.push_back({static_cast<char32_t>(AnsiToUnicode(static_cast<uint8_t>(line[i]))),
                     static_cast<int>(i)});
    }
    return out;
  };
  rows.endOf = [](int64_t, const RowCharacter& last) { return last.column + 1; };
  return rows;
}

std::optional<TextMatch> FindText(const TextRows& rows, std::string_view text,
                                  SearchDirection direction, const std::optional<TextMatch>& from) {
  const std::u32string wanted = FoldedText(text);
  if (wanted.empty() || rows.first >= rows.end) return std::nullopt;
  const bool newer = direction == SearchDirection::Newer;
  // The row to start in, and where in it; then every row once, round the ends, and the first
  // row once more for the part of it before the start.
  int64_t textRow = newer ? rows.first : rows.end - 1;
  const bool fromMatch = from && from->textRow >= rows.first && from->textRow < rows.end;
  if (fromMatch) textRow = from->textRow;
  const int64_t count = rows.end - rows.first;
  for (int64_t step = 0; step <= count; ++step) {
    const std::vector<RowCharacter> row = rows.row(textRow);
    int at = 0;
    if (step == 0 && fromMatch) {
      // A match starts after the one we came from, or (looking older) before it.
      at = newer ? IndexAt(row, from->column + 1) : IndexAt(row, from->column) - 1;
    } else {
      at = newer ? 0 : static_cast<int>(row.size());
    }
    const int found = MatchIn(row, wanted, at, direction);
    if (found >= 0) {
      const RowCharacter& last = row[static_cast<size_t>(found) + wanted.size() - 1];
      return TextMatch{textRow, row[static_cast<size_t>(found)].column, rows.endOf(textRow, last)};
    }
    if (newer) {
      textRow = textRow + 1 < rows.end ? textRow + 1 : rows.first;
    } else {
      textRow = textRow > rows.first ? textRow - 1 : rows.end - 1;
    }
  }
  return std::nullopt;
}

std::string RowsText(const TextRows& rows) {
  std::string out;
  size_t kept = 0;  // the length up to the last row that holds anything
  for (int64_t textRow = rows.first; textRow < rows.end; ++textRow) {
    std::u32string line;
    for (const RowCharacter& c : rows.row(textRow)) line.push_back(c.character);
    while (!line.empty() && line.back() == kBlank) line.pop_back();
    for (char32_t c : line) AppendUtf8(out, static_cast<uint32_t>(c));
    out.push_back('\n');
    if (!line.empty()) kept = out.size();
  }
  out.resize(kept);
  return out;
}

}  // namespace korvane
