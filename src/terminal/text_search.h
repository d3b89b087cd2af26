// Searching and saving the terminal's text: the scroll-back and the screen of the ANSI display,
// or the lines of the line display, as rows of text counted in text rows (text_selection.h), each
// row's characters with the cell each one starts at (a wide character of the ANSI screen takes
// two). A search looks for a text inside one row, letters in either case (A to Z and the Latin-1
// letters), from a match to the next one forward (newer) or back (older), going round at either
// end; the match is given as its cells, for the window to select it and scroll to it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/ansi_screen.h"
#include "terminal/line_buffer.h"

namespace korvane {

// One character of a row and the cell it starts at.
struct RowCharacter {
  char32_t character = 0;
  int column = 0;
};

// Rows of text: text rows `first` to `end - 1`, each read by `row`.
struct TextRows {
  int64_t first = 0;
  int64_t end = 0;
  std::function<std::vector<RowCharacter>(int64_t textRow)> row;
  // The cell after a row's last character (a wide one ends a cell later).
  std::function<int(int64_t textRow, const RowCharacter& last)> endOf;
};

// The ANSI screen's scroll-back and screen, and the line buffer's lines (ANSI, a character a
// cell). Both must outlive the rows.
TextRows RowsOf(const AnsiScreen& screen);
TextRows RowsOf(const LineBuffer& lines);

// A match: cells `column` to `endColumn` (exclusive) of a text row.
struct TextMatch {
  int64_t textRow = 0;
  int column = 0;
  int endColumn = 0;
  friend bool operator==(const TextMatch&, const TextMatch&) = default;
};

enum class SearchDirection : uint8_t { Older, Newer };

// The next match of `text` (UTF-8; nothing for an empty text or none found) in `direction`
// from `from`: after it (Newer) or before it (Older); without `from`, from the newest row's end
// back, or from the oldest row's start on. At the last match it goes round to the other end.
std::optional<TextMatch> FindText(const TextRows& rows, std::string_view text,
                                  SearchDirection direction,
                                  const std::optional<TextMatch>& from = std::nullopt);

// Every row as UTF-8, each ended by a line feed, the blanks at each row's end dropped and the
// empty rows at the end left out (the part of the screen nothing has been written to).
std::string RowsText(const TextRows& rows);

}  // namespace korvane
