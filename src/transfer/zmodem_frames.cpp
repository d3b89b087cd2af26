/*
 * Encodes ZMODEM headers and subpackets into a buffer and decodes a received stream back into
 * events. On the way out, one Escaper should serve a whole stream, because it remembers the last
 * byte sent to decide about the next. On the way in, Take drives a state machine: hex digits go to
 * TakeHex, binary bytes through TakeEscaped to TakeDecoded, and a good header of either form ends
 * in AfterHeader, which picks the next state. The CRC width set by a header also holds for its
 * subpackets. Damage goes through Fail, which drops the frame and starts the search for a header
 * again.
 */
#include "transfer/zmodem_frames.h"

#include <zlib.h>

#include <algorithm>

#include "transfer/crc.h"

namespace korvane::zmodem {
namespace {

constexpr size_t kHeaderBytes = 5;  // the type and its four bytes
// Two digits for each of the five header bytes and two CRC bytes: 14, which is also the size of
// FrameDecoder::part_.
constexpr size_t kHexDigits = 2 * (kHeaderBytes + 2);
constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kLf = 0x0A;
constexpr uint8_t kHighBit = 0x80;
constexpr uint8_t kEscapeBit = 0x40;
// Lies above any byte value, so an end code cannot be mistaken for data: 'k' (0x6B) travels as
// 0x16B.
constexpr int kEndMark = 0x100;  // TakeDecoded: an end code, not a data byte
constexpr char kHexDigitsLower[] = "0123456789abcdef";

// Masks the high bit, so 0x91 and 0x93 count as XON and XOFF as well.
bool IsFlowControl(uint8_t b) {
  const uint8_t low = b & 0x7F;
  return low == XON || low == XOFF;
}

bool IsSubpacketEnd(uint8_t b) {
  return b >= static_cast<uint8_t>(SubpacketEnd::ZCRCE) &&
         b <= static_cast<uint8_t>(SubpacketEnd::ZCRCW);
}

bool CarriesData(FrameType type) {
  return type == FrameType::ZDATA || type == FrameType::ZFILE || type == FrameType::ZSINIT ||
         type == FrameType::ZCOMMAND;
}

int HexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void AppendHex(std::vector<uint8_t>& out, uint8_t b) {
  out.push_back(static_cast<uint8_t>(kHexDigitsLower[b >> 4]));
  out.push_back(static_cast<uint8_t>(kHexDigitsLower[b & 0x0F]));
}

std::array<uint8_t, kHeaderBytes> HeaderBytes(const Header& header) {
  return {static_cast<uint8_t>(header.type), header.bytes[0], header.bytes[1], header.bytes[2],
          header.bytes[3]};
}

// The CRC covers the unescaped data and then the end code, so a damaged end code is caught too.
// CRC-32 goes out low byte first, CRC-16 high byte first; TakeDecoded puts them together in the
// same orders.
void PutCrc(std::vector<uint8_t>& out, const uint8_t* bytes, size_t count, uint8_t last, bool crc32,
            Escaper& escaper) {
  if (crc32) {
    uint32_t crc = Crc32(Crc32(0, bytes, count), &last, 1);
    for (int i = 0; i < 4; ++i) escaper.Put(out, static_cast<uint8_t>(crc >> (8 * i)));
  } else {
    uint16_t crc = Crc16(Crc16(0, bytes, count), &last, 1);
    escaper.Put(out, static_cast<uint8_t>(crc >> 8));
    escaper.Put(out, static_cast<uint8_t>(crc));
  }
}

}  // namespace

// Lowest byte first: position 0x00012345 is stored as 45 23 01 00.
Header Header::Position(FrameType type, uint32_t position) {
  return {type,
          {static_cast<uint8_t>(position), static_cast<uint8_t>(position >> 8),
           static_cast<uint8_t>(position >> 16), static_cast<uint8_t>(position >> 24)}};
}

// The flags are stored in reverse, so f0 lands in bytes[3], where F0() reads it.
Header Header::Flags(FrameType type, uint8_t f0, uint8_t f1, uint8_t f2, uint8_t f3) {
  return {type, {f3, f2, f1, f0}};
}

uint32_t Header::Position() const {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
         uint32_t{bytes[3]} << 24;
}

uint16_t Crc16(uint16_t crc, const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i)
    crc = static_cast<uint16_t>((crc << 8) ^ CrcTable[((crc >> 8) ^ bytes[i]) & 0xFF]);
  return crc;
}

uint32_t Crc32(uint32_t crc, const uint8_t* bytes, size_t count) {
  // zlib takes at most a uInt per call.
  constexpr size_t kStep = 1U << 30;
  while (count > 0) {
    const size_t n = count < kStep ? count : kStep;
    crc = static_cast<uint32_t>(::crc32(crc, bytes, static_cast<uInt>(n)));
    bytes += n;
    count -= n;
  }
  return crc;
}

namespace {

// For each byte: 1 when it is always escaped, 2 when it is escaped with all control bytes, 4
// for CR (escaped after '@').
constexpr std::array<uint8_t, 256> MakeEscapeTable() {
  std::array<uint8_t, 256> table{};
  for (unsigned b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    const uint8_t low = byte & 0x7F;
    if (low == ZDLE || low == DLE || low == XON || low == XOFF) table[b] |= 1;
    // True for 0x00-0x1F and 0x80-0x9F: the values with bits 5 and 6 both clear.
    if ((byte & 0x60) == 0) table[b] |= 2;
    if (low == kCr) table[b] |= 4;
  }
  return table;
}

constexpr std::array<uint8_t, 256> kEscapeTable = MakeEscapeTable();

}  // namespace

bool Escaper::MustEscape(uint8_t b, uint8_t previous, bool all) {
  const uint8_t kind = kEscapeTable[b];
  if ((kind & 1) != 0 || (all && (kind & 2) != 0)) return true;
  return (kind & 4) != 0 && (previous & 0x7F) == '@';
}

void Escaper::Put(std::vector<uint8_t>& out, uint8_t b) {
  if (MustEscape(b, last_, all_)) {
    out.push_back(ZDLE);
    // Flipping bit 6 moves the byte out of the control range: XON, 0x11, goes out as ZDLE 0x51.
    // The decoder flips it back.
    b ^= kEscapeBit;
  }
  out.push_back(b);
  // Keeps the byte as it went out, after the flip, since the '@' before a CR matters as seen on
  // the wire.
  last_ = b;
}

void Escaper::Put(std::vector<uint8_t>& out, const uint8_t* bytes, size_t count) {
  // At most two bytes on the wire for each: written through a pointer, cut to size after.
  const size_t start = out.size();
  // Room for the worst case, where all bytes are escaped. The resize may move the buffer, so bytes
  // must not point into out.
  out.resize(start + 2 * count);
  uint8_t* to = out.data() + start;
  // Selects the table bits that force an escape: 1 alone, or 1 and 2 when control bytes are
  // escaped too. This must give the same answer as MustEscape, or the two Put forms would differ.
  const uint8_t mask = all_ ? 3 : 1;
  uint8_t last = last_;
  for (size_t i = 0; i < count; ++i) {
    uint8_t b = bytes[i];
    const uint8_t kind = kEscapeTable[b];
    if ((kind & mask) != 0 || ((kind & 4) != 0 && (last & 0x7F) == '@')) {
      *to++ = ZDLE;
      b ^= kEscapeBit;
    }
    *to++ = b;
    last = b;
  }
  // Carried over to the next call, so an '@' that ends one piece still causes a CR at the start of
  // the next to be escaped.
  last_ = last;
  out.resize(static_cast<size_t>(to - out.data()));
}

void Escaper::PutRaw(std::vector<uint8_t>& out, uint8_t b) {
  out.push_back(b);
  last_ = b;
}

// Hex digits need no escaping, so no Escaper takes part and the CRC goes out as four more digits.
void AppendHexHeader(std::vector<uint8_t>& out, const Header& header) {
  const auto bytes = HeaderBytes(header);
  const uint16_t crc = Crc16(0, bytes.data(), bytes.size());
  out.insert(out.end(), {ZPAD, ZPAD, ZDLE, ZHEX});
  for (uint8_t b : bytes) AppendHex(out, b);
  AppendHex(out, static_cast<uint8_t>(crc >> 8));
  AppendHex(out, static_cast<uint8_t>(crc));
  out.push_back(kCr);
  out.push_back(kLf | kHighBit);
  if (header.type != FrameType::ZACK && header.type != FrameType::ZFIN) out.push_back(XON);
}

void AppendBinaryHeader(std::vector<uint8_t>& out, const Header& header, bool crc32,
                        Escaper& escaper) {
  const auto bytes = HeaderBytes(header);
  // These three go out raw: the decoder recognises the start and the form of a header before it
  // begins to undo escapes.
  escaper.PutRaw(out, ZPAD);
  escaper.PutRaw(out, ZDLE);
  escaper.PutRaw(out, crc32 ? ZBIN32 : ZBIN);
  escaper.Put(out, bytes.data(), bytes.size());
  if (crc32) {
    const uint32_t crc = Crc32(0, bytes.data(), bytes.size());
    for (int i = 0; i < 4; ++i) escaper.Put(out, static_cast<uint8_t>(crc >> (8 * i)));
  } else {
    const uint16_t crc = Crc16(0, bytes.data(), bytes.size());
    escaper.Put(out, static_cast<uint8_t>(crc >> 8));
    escaper.Put(out, static_cast<uint8_t>(crc));
  }
}

void AppendSubpacket(std::vector<uint8_t>& out, const uint8_t* data, size_t count, SubpacketEnd end,
                     bool crc32, Escaper& escaper) {
  escaper.Put(out, data, count);
  escaper.PutRaw(out, ZDLE);
  // Raw, because the unescaped letter after a ZDLE is what marks the end; the decoder tells it
  // from an escaped data byte by its value.
  escaper.PutRaw(out, static_cast<uint8_t>(end));
  PutCrc(out, data, count, static_cast<uint8_t>(end), crc32, escaper);
  if (end == SubpacketEnd::ZCRCW) escaper.PutRaw(out, XON);
}

// data_ is held to kMaxSubpacket bytes, so reserving that much up front avoids reallocation while
// a subpacket is read.
FrameDecoder::FrameDecoder() {
  data_.reserve(kMaxSubpacket);
}

// cans_ is left alone on purpose of the count: a CAN that breaks off a hex header still counts
// towards the five that cancel.
void FrameDecoder::HuntHeader() {
  state_ = State::Hunt;
  escaped_ = false;
  data_.clear();
  clearData_ = false;
}

std::optional<FrameEvent> FrameDecoder::Fail(FrameEvent::Kind kind) {
  HuntHeader();
  skipped_ = 0;
  FrameEvent event;
  event.kind = kind;
  return event;
}

std::optional<FrameEvent> FrameDecoder::Take(uint8_t b) {
  // Counted ahead of the state machine, so a cancel is seen in whatever state the decoder is. CAN
  // and ZDLE are the same byte, so the first four of a run are also handled below as ZDLE.
  if (b == CAN) {
    if (++cans_ >= kCancelCount) {
      cans_ = 0;
      return Fail(FrameEvent::Kind::Cancel);
    }
  } else {
    cans_ = 0;
  }
  // The clearing waits until here so that the caller can read Data() between the event and the
  // next byte.
  if (clearData_) {
    data_.clear();
    clearData_ = false;
  }
  // XON and XOFF are never part of a frame (the sender escapes them): a line's flow control
  // put them in.
  if (IsFlowControl(b)) return std::nullopt;
  switch (state_) {
    case State::Hunt:
      if ((b & 0x7F) == ZPAD)
        state_ = State::Pad;
      else
        ++skipped_;
      return std::nullopt;
    case State::Pad:
      // Further ZPAD bytes change nothing, so the one pad of a binary header and the two of a hex
      // header take the same path.
      if ((b & 0x7F) == ZPAD) return std::nullopt;
      if (b == ZDLE) {
        state_ = State::PadZdle;
      } else {
        state_ = State::Hunt;
        ++skipped_;
      }
      return std::nullopt;
    case State::PadZdle:
      partCount_ = 0;
      escaped_ = false;
      switch (b & 0x7F) {
        case ZBIN:
          form_ = HeaderForm::Binary16;
          crc32_ = false;
          state_ = State::Binary;
          break;
        case ZBIN32:
          form_ = HeaderForm::Binary32;
          crc32_ = true;
          state_ = State::Binary;
          break;
        case ZHEX:
          form_ = HeaderForm::Hex;
          crc32_ = false;
          state_ = State::Hex;
          break;
        // A repeated ZDLE stays in this state and waits for the form letter.
        case ZDLE:
          break;
        default:
          state_ = State::Hunt;
          ++skipped_;
          break;
      }
      return std::nullopt;
    case State::Hex:
      return TakeHex(b);
    case State::HexTail:
      // Takes at most two line-end bytes, with or without the high bit. The first other byte, or a
      // third CR or LF, already belongs to the subpacket.
      if (tailLeft_ > 0 && ((b & 0x7F) == kCr || (b & 0x7F) == kLf)) {
        --tailLeft_;
        return std::nullopt;
      }
      // The state has to change before the call, because TakeEscaped and TakeDecoded act on
      // state_.
      state_ = State::Data;
      return TakeEscaped(b);
    case State::Binary:
    case State::Data:
    case State::DataCrc:
      return TakeEscaped(b);
  }
  return std::nullopt;
}

size_t FrameDecoder::TakeSome(const uint8_t* bytes, size_t count,
                              std::optional<FrameEvent>& event) {
  size_t i = 0;
  while (i < count) {
    if (state_ == State::Data && !escaped_) {
      // Runs bypass Take, so the previous subpacket's bytes must be dropped here as well, before
      // the room left is worked out.
      if (clearData_) {
        data_.clear();
        clearData_ = false;
      }
      // A run of bytes that stand for themselves goes in at once, as far as the subpacket's
      // limit allows; the byte after it takes the ordinary way.
      size_t end = i;
      while (end < count && bytes[end] != ZDLE && !IsFlowControl(bytes[end])) ++end;
      // With 8190 bytes held, a run adds at most 2 more; the next data byte then goes through
      // Take, which reports BadSubpacket.
      const size_t room = kMaxSubpacket - data_.size();
      const size_t run = std::min(end - i, room);
      if (run > 0) {
        data_.insert(data_.end(), bytes + i, bytes + i + run);
        // A plain byte breaks a run of CAN, just as it does in Take.
        cans_ = 0;
        i += run;
        if (i == count) break;
      }
    }
    event = Take(bytes[i++]);
    if (event) return i;
  }
  // The input may have ended with a run that never called Take, so an event left in the caller's
  // variable is removed here.
  event.reset();
  return i;
}

std::optional<FrameEvent> FrameDecoder::TakeHex(uint8_t b) {
  const int value = HexValue(b & 0x7F);
  if (value < 0) return Fail(FrameEvent::Kind::BadHeader);
  // Holds one digit value per element for now, not a whole byte.
  part_[partCount_++] = static_cast<uint8_t>(value);
  if (partCount_ < kHexDigits) return std::nullopt;
  std::array<uint8_t, kHeaderBytes + 2> bytes{};
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<uint8_t>(part_[2 * i] << 4 | part_[2 * i + 1]);
  const uint16_t crc = static_cast<uint16_t>(bytes[5] << 8 | bytes[6]);
  if (Crc16(0, bytes.data(), kHeaderBytes) != crc) return Fail(FrameEvent::Kind::BadHeader);
  // Packs the header into the front of part_, the layout AfterHeader expects from both forms: the
  // digits 0 and 9 become the type byte 0x09.
  std::copy_n(bytes.begin(), kHeaderBytes, part_.begin());
  return AfterHeader();
}

// Called once the CRC has matched, with the type in part_[0] and its four bytes after it. A type
// that carries no data sends the decoder back to looking for a header.
std::optional<FrameEvent> FrameDecoder::AfterHeader() {
  FrameEvent event;
  event.kind = FrameEvent::Kind::Header;
  event.form = form_;
  event.header.type = static_cast<FrameType>(part_[0]);
  std::copy_n(part_.begin() + 1, 4, event.header.bytes.begin());
  skipped_ = 0;
  escaped_ = false;
  data_.clear();
  clearData_ = false;
  if (CarriesData(event.header.type)) {
    state_ = form_ == HeaderForm::Hex ? State::HexTail : State::Data;
    tailLeft_ = 2;
  } else {
    state_ = State::Hunt;
  }
  return event;
}

std::optional<FrameEvent> FrameDecoder::TakeEscaped(uint8_t b) {
  // Taken before anything below can change state_, so the failure names the part that was being
  // read.
  const FrameEvent::Kind failure =
      state_ == State::Binary ? FrameEvent::Kind::BadHeader : FrameEvent::Kind::BadSubpacket;
  if (!escaped_) {
    if (b == ZDLE) {
      escaped_ = true;
      return std::nullopt;
    }
    return TakeDecoded(b);
  }
  // After a ZDLE: a further ZDLE keeps the escape open (five in a row cancel), the rest says
  // which byte or end code was meant.
  if (b == ZDLE) return std::nullopt;
  // The escape is closed before the byte is handed on, so the byte after it is read as a plain
  // one.
  escaped_ = false;
  if (IsSubpacketEnd(b)) return TakeDecoded(kEndMark | b);
  if (b == ZRUB0) return TakeDecoded(0x7F);
  if (b == ZRUB1) return TakeDecoded(0xFF);
  // Accepts 0x40-0x5F and 0xC0-0xDF, the values that flipping bit 6 gives for control bytes: 0x58
  // becomes 0x18. Anything else after a ZDLE is damage.
  if ((b & 0x60) == kEscapeBit) return TakeDecoded(b ^ kEscapeBit);
  return Fail(failure);
}

std::optional<FrameEvent> FrameDecoder::TakeDecoded(int value) {
  switch (state_) {
    case State::Binary: {
      // An end code has no place inside a header, so it marks the header as damaged.
      if (value >= kEndMark) return Fail(FrameEvent::Kind::BadHeader);
      part_[partCount_++] = static_cast<uint8_t>(value);
      // Nine bytes with CRC-32 or seven with CRC-16, the CRC following directly on the five header
      // bytes.
      const size_t total = kHeaderBytes + (crc32_ ? 4 : 2);
      if (partCount_ < total) return std::nullopt;
      bool good = false;
      if (crc32_) {
        const uint32_t crc = uint32_t{part_[5]} | uint32_t{part_[6]} << 8 |
                             uint32_t{part_[7]} << 16 | uint32_t{part_[8]} << 24;
        good = Crc32(0, part_.data(), kHeaderBytes) == crc;
      } else {
        const uint16_t crc = static_cast<uint16_t>(part_[5] << 8 | part_[6]);
        good = Crc16(0, part_.data(), kHeaderBytes) == crc;
      }
      if (!good) return Fail(FrameEvent::Kind::BadHeader);
      return AfterHeader();
    }
    case State::Data:
      if (value >= kEndMark) {
        // Removes the mark again: 0x16B gives 0x6B, ZCRCW. The code is kept because the CRC check
        // needs it as well.
        end_ = static_cast<SubpacketEnd>(value & 0xFF);
        crcCount_ = 0;
        state_ = State::DataCrc;
        return std::nullopt;
      }
      // Escaped bytes arrive here one at a time without passing the run limit of TakeSome, so the
      // length is checked again.
      if (data_.size() >= kMaxSubpacket) return Fail(FrameEvent::Kind::BadSubpacket);
      data_.push_back(static_cast<uint8_t>(value));
      return std::nullopt;
    case State::DataCrc: {
      if (value >= kEndMark) return Fail(FrameEvent::Kind::BadSubpacket);
      crc_[crcCount_++] = static_cast<uint8_t>(value);
      if (crcCount_ < (crc32_ ? 4U : 2U)) return std::nullopt;
      const auto endByte = static_cast<uint8_t>(end_);
      bool good = false;
      if (crc32_) {
        const uint32_t crc = uint32_t{crc_[0]} | uint32_t{crc_[1]} << 8 | uint32_t{crc_[2]} << 16 |
                             uint32_t{crc_[3]} << 24;
        good = Crc32(Crc32(0, data_.data(), data_.size()), &endByte, 1) == crc;
      } else {
        const uint16_t crc = static_cast<uint16_t>(crc_[0] << 8 | crc_[1]);
        good = Crc16(Crc16(0, data_.data(), data_.size()), &endByte, 1) == crc;
      }
      if (!good) return Fail(FrameEvent::Kind::BadSubpacket);
      FrameEvent event;
      event.kind = FrameEvent::Kind::Subpacket;
      event.end = end_;
      // Only marks the bytes as used up; they stay readable until the next byte is taken.
      clearData_ = true;
      skipped_ = 0;
      // After ZCRCG and ZCRCQ the same frame goes on with another subpacket; after ZCRCE and ZCRCW
      // a new header has to come.
      state_ =
          end_ == SubpacketEnd::ZCRCG || end_ == SubpacketEnd::ZCRCQ ? State::Data : State::Hunt;
      return event;
    }
    // TakeEscaped is entered only in the three states handled above, so nothing is decoded here.
    default:
      return std::nullopt;
  }
}

}  // namespace korvane::zmodem
