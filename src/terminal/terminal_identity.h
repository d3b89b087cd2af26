// What the terminal tells the far end it is, for a telnet host that asks (through the comm
// driver's SetCommTerminal): a terminal type name and the grid in character cells.
//
// The ANSI display says "ANSI". It is a VT emulation with the PC's code page 437 and the
// sixteen colours of the era, which is what bulletin boards mean by the name when they decide
// to send colour and CP437 art; and Debian's terminfo entry "ansi" (ncurses-base; a Linux
// telnetd hands the name to the shell in lower case) describes that terminal: line drawing by
// CP437 bytes, eight colours with bold, the cursor addressing, scrolling, inserting, erasing
// and repeating the emulation does, the cursor report, the cursor keys and Home as the display
// sends them, and Backspace as ^H, which the window's Backspace key types. ("xterm" would
// promise what the display does not do: line drawing in UTF-8 or by DEC graphics, Backspace as
// DEL, more colours. The entry lists no function keys; the display's are xterm's.)
//
// The line display says "DUMB" (terminfo "dumb": text in lines, no cursor addressing) and a
// grid of 80 x 25, the screen its lines were made for.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

namespace korvane {

struct TerminalIdentity {
  std::string type;
  uint16_t columns = 0;
  uint16_t rows = 0;

  bool operator==(const TerminalIdentity&) const = default;
};

inline constexpr const char* kAnsiTerminalType = "ANSI";
inline constexpr const char* kLineTerminalType = "DUMB";
inline constexpr uint16_t kLineDisplayColumns = 80;
inline constexpr uint16_t kLineDisplayRows = 25;

// The ANSI display with a screen of `columns` x `rows` cells (at least one each way).
inline TerminalIdentity AnsiDisplayIdentity(int columns, int rows) {
  const auto cells = [](int n) { return static_cast<uint16_t>(std::clamp(n, 1, 0xFFFF)); };
  return {kAnsiTerminalType, cells(columns), cells(rows)};
}

// The line display.
inline TerminalIdentity LineDisplayIdentity() {
  return {kLineTerminalType, kLineDisplayColumns, kLineDisplayRows};
}

}  // namespace korvane
