// Tells, byte by byte, what each received byte is to the ANSI display: text for the lines,
// the capture file and the scripts, a bell, a NUL to drop, or part of what only the terminal
// emulation sees (escape sequences, control strings and the other control characters).
//
// - Text: the printable characters, every byte from 0x80 on (the letters and the box-drawing
//   characters of the OEM set), and the four controls that make lines: backspace, tab, line
//   feed and carriage return.
// - Sequence: ESC and everything up to and including the final byte of its sequence (ESC with
//   intermediates and a final, CSI with parameters, intermediates and a final), the control
//   strings OSC, DCS, SOS, PM and APC up to their end (BEL or ESC \), and every other C0
//   control.
// - A control character met inside an escape or CSI sequence acts as it does outside it (a
//   carriage return there is text) and the sequence goes on; CAN and SUB cancel the sequence,
//   and ESC starts a new one.
//
// The splitter keeps only its state, never the bytes: a sequence of any length costs nothing.
#pragma once

#include <cstdint>

namespace korvane {

enum class ByteRole : uint8_t { Text, Bell, Dropped, Sequence };

class EscapeSequenceSplitter {
 public:
  ByteRole Take(uint8_t byte);

  // Whether a sequence or control string has begun and not yet ended.
  bool InSequence() const { return state_ != State::Ground; }

 private:
  enum class State : uint8_t { Ground, Escape, EscapeIntermediate, Csi, String, StringEscape };

  // A C0 control outside a control string.
  ByteRole Control(uint8_t byte);

  State state_ = State::Ground;
};

}  // namespace korvane
