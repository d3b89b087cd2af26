#include "terminal/pending_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane {
namespace {

// Takes everything: characters as they are, a key as "<n>" with its number.
std::string TakeAll(PendingKeys& keys) {
  std::string out;
  while (!keys.Empty()) {
    const PendingKeys::Piece piece = keys.Front();
    keys.PopFront();
    if (piece.isKey) {
      out += "<" + std::to_string(static_cast<int>(piece.key)) +
             (piece.modifiers.control ? "^" : "") + ">";
    } else {
      out.push_back(static_cast<char>(piece.ch));
    }
  }
  return out;
}

TEST(PendingKeysTest, GivesBackCharactersAndKeysInTheOrderAdded) {
  PendingKeys keys;
  keys.AddChars("ab");
  keys.AddKey(AnsiKey::Left, {.shift = false, .control = true, .alt = false});
  keys.AddChars("c");
  keys.AddChars("d");
  keys.AddChars("");
  EXPECT_EQ(keys.Size(), 5u);
  EXPECT_EQ(TakeAll(keys), "ab<2^>cd");
  EXPECT_EQ(keys.Size(), 0u);

  // A long paste, with more added while it goes out, comes back whole and in order.
  std::string paste;
  for (int i = 0; i < 20000; ++i) paste.push_back(static_cast<char>('a' + i % 26));
  keys.AddChars(paste);
  std::string out;
  for (int i = 0; i < 15000; ++i) {
    out.push_back(static_cast<char>(keys.Front().ch));
    keys.PopFront();
  }
  keys.AddChars("END");
  out += TakeAll(keys);
  EXPECT_TRUE(out == paste + "END") << out.size();
}

}  // namespace
}  // namespace korvane
