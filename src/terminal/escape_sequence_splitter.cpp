#include "terminal/escape_sequence_splitter.h"

namespace korvane {
namespace {

constexpr uint8_t kNul = 0x00;
constexpr uint8_t kBell = 0x07;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kTab = 0x09;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kCancel = 0x18;
constexpr uint8_t kSubstitute = 0x1A;
constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kFirstPrintable = 0x20;
constexpr uint8_t kDelete = 0x7F;
constexpr uint8_t kFirstHigh = 0x80;

// The bytes after ESC that open a CSI or a control string.
constexpr uint8_t kCsiOpener = '[';
constexpr uint8_t kStringTerminatorFinal = '\\';

bool OpensString(uint8_t b) {
  return b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_';
}
bool IsIntermediate(uint8_t b) {
  return b >= 0x20 && b <= 0x2F;
}
bool IsCsiFinal(uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}
bool IsEscapeFinal(uint8_t b) {
  return b >= 0x30 && b <= 0x7E;
}

}  // namespace

ByteRole EscapeSequenceSplitter::Control(uint8_t byte) {
  switch (byte) {
    case kNul:
      return ByteRole::Dropped;
    case kBell:
      return ByteRole::Bell;
    case kBackspace:
    case kTab:
    case kLineFeed:
    case kCarriageReturn:
      return ByteRole::Text;
    case kCancel:
    case kSubstitute:
      state_ = State::Ground;
      return ByteRole::Sequence;
    case kEscape:
      state_ = State::Escape;
      return ByteRole::Sequence;
    default:
      return ByteRole::Sequence;
  }
}

ByteRole EscapeSequenceSplitter::Take(uint8_t b) {
  switch (state_) {
    case State::Ground:
      if (b < kFirstPrintable) return Control(b);
      return ByteRole::Text;

    case State::Escape:
    case State::EscapeIntermediate:
      if (b < kFirstPrintable) return Control(b);
      if (b >= kFirstHigh) {
        // Not a sequence after all: it ends, and the byte is text again.
        state_ = State::Ground;
        return ByteRole::Text;
      }
      if (b == kDelete) return ByteRole::Sequence;
      if (IsIntermediate(b)) {
        state_ = State::EscapeIntermediate;
      } else if (state_ == State::Escape && b == kCsiOpener) {
        state_ = State::Csi;
      } else if (state_ == State::Escape && OpensString(b)) {
        state_ = State::String;
      } else if (IsEscapeFinal(b)) {
        state_ = State::Ground;
      }
      return ByteRole::Sequence;

    case State::Csi:
      if (b < kFirstPrintable) return Control(b);
      if (b >= kFirstHigh) {
        state_ = State::Ground;
        return ByteRole::Text;
      }
      if (IsCsiFinal(b)) state_ = State::Ground;
      // Parameters, intermediates and DEL stay in the sequence.
      return ByteRole::Sequence;

    case State::String:
      if (b == kBell || b == kCancel || b == kSubstitute) {
        state_ = State::Ground;
      } else if (b == kEscape) {
        state_ = State::StringEscape;
      }
      return ByteRole::Sequence;

    case State::StringEscape:
      if (b == kStringTerminatorFinal) {
        state_ = State::Ground;
        return ByteRole::Sequence;
      }
      // The ESC began a new sequence; this byte is its second.
      state_ = State::Escape;
      return Take(b);
  }
  return ByteRole::Sequence;
}

}  // namespace korvane
