// The keys that the ANSI display sends as the VT sequences of its terminal type: the cursor
// and editing keys and F1 to F12.
#pragma once

#include <cstdint>

namespace korvane {

enum class AnsiKey : uint8_t {
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  Insert,
  Delete,
  PageUp,
  PageDown,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
};

// The modifiers held with a key.
struct KeyModifiers {
  bool shift = false;
  bool control = false;
  bool alt = false;
};

}  // namespace korvane
