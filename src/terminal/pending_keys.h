// Typed input that waits for its turn on the line: the characters of a paste, and whatever the
// user types (or a text upload sends) while a paste is still going out. The terminal session
// hands them to the line in pieces, in turns its window runs from the event loop, as the port's
// transmit queue has room, so a long paste keeps the window working and loses nothing; keys
// typed meanwhile go after it.
// The input is taken in the order it was added: runs of characters (kept as code points, so that
// a UTF-8 line gets what ANSI has no place for) and the keys of the ANSI display (sent as their
// VT sequences).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "terminal/ansi_key.h"

namespace korvane {

class PendingKeys {
 public:
  // One piece of input: a character (its code point, and its ANSI byte, '?' where ANSI has
  // none), or a key of the ANSI display.
  struct Piece {
    bool isKey = false;
    uint8_t ch = 0;
    char32_t codePoint = 0;
    AnsiKey key = AnsiKey::Up;
    KeyModifiers modifiers;
  };

  void AddChars(std::string_view ansi);
  void AddText(std::u32string_view characters);
  void AddKey(AnsiKey key, KeyModifiers modifiers);

  bool Empty() const { return runs_.empty(); }
  // The pieces waiting.
  size_t Size() const { return size_; }
  // The next piece (the queue must not be empty), and taking it off.
  Piece Front() const;
  void PopFront();
  void Clear();

 private:
  // A run of characters from `next` on, or a key.
  struct Run {
    std::u32string chars;
    size_t next = 0;
    bool isKey = false;
    AnsiKey key = AnsiKey::Up;
    KeyModifiers modifiers;
  };

  std::deque<Run> runs_;
  size_t size_ = 0;
};

}  // namespace korvane
