#include "terminal/pending_keys.h"

#include <utility>

#include "platform/charset.h"

namespace korvane {

namespace {
// A run of characters drops what has gone out once this much has, and at least half of it.
constexpr size_t kCompactAfter = 4096;
}  // namespace

void PendingKeys::AddChars(std::string_view ansi) {
  std::u32string characters;
  characters.reserve(ansi.size());
  for (char c : ansi) characters.push_back(AnsiToUnicode(static_cast<uint8_t>(c)));
  AddText(characters);
}

void PendingKeys::AddText(std::u32string_view characters) {
  if (characters.empty()) return;
  if (!runs_.empty() && !runs_.back().isKey) {
    runs_.back().chars.append(characters);
  } else {
    Run run;
    run.chars = std::u32string(characters);
    runs_.push_back(std::move(run));
  }
  size_ += characters.size();
}

void PendingKeys::AddKey(AnsiKey key, KeyModifiers modifiers) {
  Run run;
  run.isKey = true;
  run.key = key;
  run.modifiers = modifiers;
  runs_.push_back(std::move(run));
  ++size_;
}

PendingKeys::Piece PendingKeys::Front() const {
  const Run& run = runs_.front();
  Piece piece;
  piece.isKey = run.isKey;
  if (run.isKey) {
    piece.key = run.key;
    piece.modifiers = run.modifiers;
  } else {
    piece.codePoint = run.chars[run.next];
    piece.ch = static_cast<uint8_t>(UnicodeToAnsi(piece.codePoint));
  }
  return piece;
}

void PendingKeys::PopFront() {
  if (runs_.empty()) return;
  Run& run = runs_.front();
  --size_;
  if (run.isKey || ++run.next >= run.chars.size()) {
    runs_.pop_front();
  } else if (run.next >= kCompactAfter && run.next * 2 >= run.chars.size()) {
    // A long run gives back what has gone out, so a paste does not hold all of itself.
    run.chars.erase(0, run.next);
    run.next = 0;
  }
}

void PendingKeys::Clear() {
  runs_.clear();
  size_ = 0;
}

}  // namespace korvane
