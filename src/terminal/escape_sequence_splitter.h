// Tells, byte by byte, what each received byte is to the ANSI display: text for the lines,
// the capture file and the scripts, a bell, a NUL to drop, or part of what only the terminal
// emulation sees (escape sequences, control strings and the other control characters).
//
// - Text: the printable characters, every byte from 0x80 on (the letters and the box-drawing
//   characters of the OEM set), and the four controls that make lines: backspace, tab, line
//   feed and carriage return.
// - Sequence: ESC and everything up to and including the final byte of its sequence (ESC with
//   intermediates and a final, CSI with parameters, intermediates and a final), the control
//   strings OSC, DCS, SOS, PM and APC up to their end (BEL or ESC \, with DEL or any control
//   but CAN, SUB and ESC between the two), and every other C0 control.
// - A control character met inside an escape or CSI sequence acts as it does outside it (a
//   carriage return there is text) and the sequence goes on; CAN and SUB cancel the sequence,
//   and ESC starts a new one.
//
// The splitter keeps only its state, never the bytes: a sequence of any length costs nothing.
//
// It also bounds each sequence for the terminal emulation, which takes received bytes from a
// remote system nobody vouches for: a sequence that goes beyond what any terminal needs (more
// parameters than a VT keeps, a parameter of more digits than a screen has cells, more
// intermediates or private markers than a sequence uses, a control string longer than a window
// title) is dropped. The emulation then gets a CAN in place of the byte that went too far, so
// that what it has taken of the sequence so far is cancelled, and nothing more of it; the
// controls met inside the sequence still act. The bounds are the terminals' own, not those of
// one version of the library, and lie within what the library takes safely. The SOS, PM and
// APC strings carry nothing for a screen: the emulation gets none of them; nor an escape
// sequence with intermediates whose final byte would open a CSI or a control string after a
// bare ESC (an emulation may read it as that opener).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korvane {

enum class ByteRole : uint8_t { Text, Bell, Dropped, Sequence };

// What the terminal emulation is to get for the byte just taken: the byte; a CAN in its place
// (the sequence has gone beyond a bound and is dropped from here on); a CAN and then the byte
// (the byte is text that ended a sequence before its final byte, and the emulation is to see
// that sequence end too); or nothing (the rest of a dropped sequence).
enum class EmulationInput : uint8_t { Byte, Cancel, CancelThenByte, Nothing };

class EscapeSequenceSplitter {
 public:
  // A VT keeps 16 parameters (the emulation library has room for as many; the version of
  // Debian 12 writes past its table on the 17th).
  static constexpr int kMaxParameters = 16;

  ByteRole Take(uint8_t byte) {
    // Most of a received stream is printable text between sequences: it leaves the state as
    // it is and is passed on unchanged.
    if (state_ == State::Ground && byte >= kFirstPrintable) {
      input_ = EmulationInput::Byte;
      ended_ = false;
      plain_csi_final_ = 0;
      ended_string_opener_ = 0;
      return ByteRole::Text;
    }
    return TakeOther(byte);
  }

  // Takes the printable bytes at the front of `bytes` as Take takes each of them between
  // sequences (Text, passed on to the emulation unchanged) and returns how many they were: none
  // while a sequence or control string is under way. The caller may hand in a shorter run than
  // the text goes on for; the rest is taken as it comes.
  size_t TakeTextRun(std::string_view bytes) {
    if (state_ != State::Ground) return 0;
    size_t n = 0;
    while (n < bytes.size() && static_cast<uint8_t>(bytes[n]) >= kFirstPrintable) ++n;
    if (n > 0) {
      input_ = EmulationInput::Byte;
      ended_ = false;
      plain_csi_final_ = 0;
      ended_string_opener_ = 0;
    }
    return n;
  }

  // Takes a whole CSI sequence at the front of `bytes` (between sequences only) whose parameter
  // list is plain (digits and ';', no private markers, intermediates or controls) and within
  // the bounds, as Take takes each of its bytes: every one part of the sequence, the last one
  // ending it, with PlainCsiFinal() its final byte. Returns its length, or 0 with nothing taken
  // for anything else (a sequence cut short by the end of `bytes` among them).
  size_t TakePlainCsi(std::string_view bytes);

  // Whether a sequence or control string has begun and not yet ended.
  bool InSequence() const { return state_ != State::Ground; }

  // What the emulation gets for the byte just taken (see above).
  EmulationInput ForEmulation() const { return input_; }

  // Whether the byte just taken ended an escape or CSI sequence or a control string that the
  // emulation took whole (none that was dropped).
  bool SequenceEnded() const { return ended_; }

  // The final byte of the CSI sequence the byte just taken ended, when that sequence had
  // neither private markers nor intermediates and was not dropped; 0 otherwise.
  uint8_t PlainCsiFinal() const { return plain_csi_final_; }

  // The control string the byte just taken ended (see SequenceEnded): the byte that opened it
  // (']' for OSC, 'P' for DCS; 0 when none ended), and its text when it had no more than
  // kShortString bytes (empty otherwise).
  static constexpr int kShortString = 8;
  uint8_t EndedStringOpener() const { return ended_ ? ended_string_opener_ : 0; }
  bool EndedStringIsShort() const { return string_length_ <= kShortString + 1; }
  std::string_view EndedShortString() const {
    return EndedStringIsShort() ? std::string_view(short_string_, short_length_)
                                : std::string_view();
  }

  // The rest of the sequence under way, if any, is dropped (the caller cancels what the
  // emulation has of it).
  void DropRest();

 private:
  enum class State : uint8_t { Ground, Escape, EscapeIntermediate, Csi, String, StringEscape };

  static constexpr uint8_t kFirstPrintable = 0x20;

  // Take for every byte but printable text between sequences.
  ByteRole TakeOther(uint8_t byte);
  ByteRole Split(uint8_t byte);
  // A C0 control outside a control string.
  ByteRole Control(uint8_t byte);
  // Counts a byte of the sequence under way against the bounds; false when it goes beyond one.
  bool WithinBounds(uint8_t byte);
  // Counts a byte of a control string, keeping it while the string is short.
  bool KeepStringByte(uint8_t byte);
  void BeginSequence();

  State state_ = State::Ground;
  EmulationInput input_ = EmulationInput::Byte;
  bool ended_ = false;
  uint8_t plain_csi_final_ = 0;
  // The sequence under way: whether it is being dropped, and what it has used of the bounds.
  bool dropping_ = false;
  bool marked_ = false;  // has private markers or intermediates
  int parameters_ = 0;
  int digits_ = 0;
  int markers_ = 0;
  int intermediates_ = 0;
  int string_length_ = 0;  // with the byte that opened the string
  uint8_t string_opener_ = 0;
  uint8_t ended_string_opener_ = 0;
  char short_string_[kShortString] = {};
  int short_length_ = 0;
};

}  // namespace korvane
