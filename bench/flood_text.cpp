#include "flood_text.h"

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>

// Typical terminal text: lines of 78 printable characters (a line number, then words) ended by
// CR LF, `bytes` long at most (one line at least), cut at a line end.
std::string FloodText(size_t bytes) {
  static const char* const kWords[] = {
      "the",     "modem", "line",  "carrier", "connect", "data", "file",   "transfer",
      "system",  "login", "mail",  "message", "board",   "user", "read",   "write",
      "Korvane", "2400",  "baud",  "OK",      "ready",   "text", "screen", "terminal",
      "byte",    "block", "check", "sum",     "queue",   "port", "dial",   "number"};
  std::string text;
  text.reserve(bytes);
  uint32_t seed = 12345;
  for (size_t line = 1; text.size() + 80 <= bytes || text.empty(); ++line) {
    char number[16];
    std::snprintf(number, sizeof number, "%07zu ", line % 10000000);
    std::string row = number;
    while (row.size() < 78) {
      seed = seed * 1103515245u + 12345u;
      const char* word = kWords[(seed >> 16) % std::size(kWords)];
      row += word;
      row += ' ';
    }
    row.resize(78);
    text += row;
    text += "\r\n";
  }
  return text;
}

// Bulletin-board screens, `bytes` long at most (one screen at least), cut after a whole piece
// of a screen: each screen is cleared, framed with a double-lined box in one colour, filled
// with rows of menu entries whose colours change inside the row, placed by cursor moves, with
// a bar of blocks and shades at its foot and a status line written after a save of the cursor.
std::string AnsiFloodText(size_t bytes) {
  static const char* const kEntries[] = {
      "Nachrichten lesen", "Dateien", "Bretter",       "Benutzerliste", "Abmelden", "Chat",
      "Neue Dateien",      "Umfrage", "Einstellungen", "Hilfe",         "Post",     "Spiele"};
  static const char* const kColours[] = {"31", "32", "33", "34", "35", "36", "37"};
  std::string text;
  text.reserve(bytes);
  uint32_t seed = 4711;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  auto put = [&text, bytes](const std::string& piece) {
    if (text.size() + piece.size() > bytes && !text.empty()) return false;
    text += piece;
    return true;
  };
  for (int screen = 1;; ++screen) {
    std::string frame = "\x1b[0m\x1b[2J\x1b[H\x1b[1;" + std::string(kColours[next(7)]) + ";4" +
                        std::to_string(next(8)) + "m\xC9" + std::string(76, '\xCD') + "\xBB";
    for (int row = 2; row <= 21; ++row) {
      frame += "\x1b[" + std::to_string(row) + ";1H\xBA\x1b[" + std::to_string(row) + ";78H\xBA";
    }
    frame += "\x1b[22;1H\xC8" + std::string(76, '\xCD') + "\xBC";
    if (!put(frame)) break;
    bool full = false;
    for (int row = 3; row <= 19 && !full; ++row) {
      std::string line = "\x1b[" + std::to_string(row) + ";4H";
      for (int column = 0; column < 3; ++column) {
        line += "\x1b[1;" + std::string(kColours[next(7)]) + "m[" +
                static_cast<char>('A' + next(26)) + "]\x1b[0;" + kColours[next(7)] + "m " +
                kEntries[next(std::size(kEntries))] + "\x1b[" + std::to_string(row) + ";" +
                std::to_string(4 + 25 * (column + 1)) + "H";
      }
      full = !put(line);
    }
    if (full) break;
    const std::string foot =
        "\x1b[20;4H\x1b[0;31m" + std::string(30, '\xDB') + std::string(10, '\xB2') +
        std::string(10, '\xB1') + std::string(10, '\xB0') +
        "\x1b[s\x1b[24;1H\x1b[0;30;47m Bildschirm " + std::to_string(screen) +
        " \xB3 Zeit online: " + std::to_string(next(60)) + " min\x1b[K\x1b[u\x1b[0m";
    if (!put(foot)) break;
  }
  return text;
}
