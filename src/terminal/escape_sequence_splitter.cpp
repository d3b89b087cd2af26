#include "terminal/escape_sequence_splitter.h"

#include <cstddef>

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
constexpr uint8_t kDelete = 0x7F;
constexpr uint8_t kFirstHigh = 0x80;

// The bytes after ESC that open a CSI or a control string.
constexpr uint8_t kCsiOpener = '[';
constexpr uint8_t kStringTerminatorFinal = '\\';
constexpr uint8_t kParameterSeparator = ';';
constexpr uint8_t kSubParameterSeparator = ':';

// The bounds of a sequence (see the header; kMaxParameters is there).
// 65535 is more than any cell count or colour a parameter gives; longer numbers only overflow
// (leading zeros aside).
constexpr int kMaxParameterDigits = 5;
// Sequences in use have at most two intermediates and one private marker.
constexpr int kMaxIntermediates = 4;
constexpr int kMaxPrivateMarkers = 4;
// The longest control string the display takes (a window title, a colour setting).
constexpr int kMaxStringLength = 1024;

bool OpensString(uint8_t b) {
  return b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_';
}
// The control strings a screen has a use for: OSC and DCS.
bool OpensScreenString(uint8_t b) {
  return b == ']' || b == 'P';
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
bool IsDigit(uint8_t b) {
  return b >= '0' && b <= '9';
}
bool IsPrivateMarker(uint8_t b) {
  return b >= 0x3C && b <= 0x3F;
}
bool Cancels(uint8_t b) {
  return b == kCancel || b == kSubstitute;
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
      BeginSequence();
      return ByteRole::Sequence;
    default:
      return ByteRole::Sequence;
  }
}

void EscapeSequenceSplitter::BeginSequence() {
  dropping_ = false;
  marked_ = false;
  parameters_ = 1;
  digits_ = 0;
  markers_ = 0;
  intermediates_ = 0;
  string_length_ = 0;
}

void EscapeSequenceSplitter::DropRest() {
  if (state_ != State::Ground) dropping_ = true;
}

bool EscapeSequenceSplitter::KeepStringByte(uint8_t b) {
  if (string_length_++ == 0) {
    string_opener_ = b;
    short_length_ = 0;
  } else if (short_length_ < kShortString) {
    short_string_[short_length_++] = static_cast<char>(b);
  }
  return string_length_ <= kMaxStringLength + 1;
}

bool EscapeSequenceSplitter::WithinBounds(uint8_t b) {
  // A control acts on its own inside an escape or CSI sequence, and DEL is ignored there.
  const bool inString = state_ == State::String || state_ == State::StringEscape;
  if ((b < kFirstPrintable || b == kDelete) && !inString) return true;
  switch (state_) {
    case State::EscapeIntermediate:
      if (IsIntermediate(b)) {
        marked_ = true;
        return ++intermediates_ <= kMaxIntermediates;
      }
      return true;
    case State::Csi:
      if (IsDigit(b)) {
        // Leading zeros do not count: a VT takes any number of them.
        if (b != '0' || digits_ > 0) ++digits_;
        return digits_ <= kMaxParameterDigits;
      }
      digits_ = 0;
      if (b == kParameterSeparator || b == kSubParameterSeparator) {
        return ++parameters_ <= kMaxParameters;
      }
      if (IsPrivateMarker(b)) {
        marked_ = true;
        return ++markers_ <= kMaxPrivateMarkers;
      }
      if (IsIntermediate(b)) {
        marked_ = true;
        return ++intermediates_ <= kMaxIntermediates;
      }
      return true;
    case State::String:
      return KeepStringByte(b);
    case State::StringEscape:
      // A control or DEL between the ESC and the \ of the terminator: part of the string.
      return b == kEscape || KeepStringByte(b);
    default:
      return true;
  }
}

size_t EscapeSequenceSplitter::TakePlainCsi(std::string_view bytes) {
  constexpr size_t kListStart = 2;  // after ESC [
  if (state_ != State::Ground || bytes.size() <= kListStart ||
      static_cast<uint8_t>(bytes[0]) != kEscape || static_cast<uint8_t>(bytes[1]) != kCsiOpener)
    return 0;
  // The bounds counted as WithinBounds counts them.
  int parameters = 1;
  int digits = 0;
  for (size_t i = kListStart; i < bytes.size(); ++i) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    if (IsDigit(b)) {
      if ((b != '0' || digits > 0) && ++digits > kMaxParameterDigits) return 0;
    } else if (b == kParameterSeparator) {
      digits = 0;
      if (++parameters > kMaxParameters) return 0;
    } else if (IsCsiFinal(b)) {
      // Where the byte-by-byte way would leave the splitter after this final byte.
      BeginSequence();
      parameters_ = parameters;
      input_ = EmulationInput::Byte;
      ended_ = true;
      plain_csi_final_ = b;
      ended_string_opener_ = 0;
      return i + 1;
    } else {
      return 0;
    }
  }
  return 0;
}

ByteRole EscapeSequenceSplitter::TakeOther(uint8_t b) {
  const State before = state_;
  const ByteRole role = Split(b);
  ended_ = false;
  plain_csi_final_ = 0;
  ended_string_opener_ = 0;
  input_ = EmulationInput::Byte;
  if (role == ByteRole::Text && before != State::Ground && state_ == State::Ground) {
    if (!dropping_) input_ = EmulationInput::CancelThenByte;
  } else if (state_ == State::String && before != State::String && !OpensScreenString(b)) {
    // The emulation may have the ESC already (a control came between).
    input_ = EmulationInput::Cancel;
    dropping_ = true;
  } else if (role == ByteRole::Sequence && state_ != State::Escape) {
    if (dropping_) {
      // The ESC of a string terminator reaches the emulation, which may take it as the start
      // of the next sequence as well; when the terminator's backslash ends the string after
      // all, the emulation is told to forget that ESC (it would take what follows for an
      // escape sequence, text and all).
      if (before == State::StringEscape && state_ == State::Ground) {
        input_ = EmulationInput::Cancel;
      } else if (state_ != State::StringEscape) {
        input_ = EmulationInput::Nothing;
      }
    } else if (!WithinBounds(b)) {
      input_ = EmulationInput::Cancel;
      dropping_ = true;
    } else if (before == State::EscapeIntermediate && (b == kCsiOpener || OpensString(b))) {
      // An escape sequence that ends in what opens a CSI or a control string after a bare ESC:
      // an emulation may read it as that opener, so it gets none of it.
      input_ = EmulationInput::Cancel;
    } else if (before != State::Ground && state_ == State::Ground && !Cancels(b)) {
      ended_ = true;
      if (before == State::Csi && !marked_) plain_csi_final_ = b;
      if (before == State::String || before == State::StringEscape) {
        ended_string_opener_ = string_opener_;
      }
    }
  }
  if (state_ == State::Ground) dropping_ = false;
  return role;
}

ByteRole EscapeSequenceSplitter::Split(uint8_t b) {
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
      if (b == kStringTerminatorFinal || b == kCancel || b == kSubstitute) {
        state_ = State::Ground;
        return ByteRole::Sequence;
      }
      // A control or DEL between the ESC and the \ is part of the string, and the terminator
      // may still follow.
      if ((b < kFirstPrintable && b != kEscape) || b == kDelete) return ByteRole::Sequence;
      // The ESC began a new sequence; this byte is its second.
      state_ = State::Escape;
      BeginSequence();
      return Split(b);
  }
  return ByteRole::Sequence;
}

}  // namespace korvane
