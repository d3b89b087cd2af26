// ZMODEM on the wire: the frame types, the headers (hex with CRC-16, binary with CRC-16 or
// CRC-32), the ZDLE escaping of the bytes a line or a modem could eat, and the data
// subpackets with their end codes. The encoders append to a byte buffer; the decoder takes
// the received stream one byte at a time and reports each header, subpacket, damaged frame
// and cancel request as it completes, so it needs no look-ahead and never blocks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace korvane::zmodem {

constexpr uint8_t ZPAD = '*';    // starts every header
constexpr uint8_t ZDLE = 0x18;   // the escape byte; also CAN
constexpr uint8_t ZDLEE = 0x58;  // ZDLE escaped
constexpr uint8_t ZBIN = 'A';    // binary header with CRC-16
constexpr uint8_t ZHEX = 'B';    // hex header with CRC-16
constexpr uint8_t ZBIN32 = 'C';  // binary header with CRC-32
constexpr uint8_t ZRUB0 = 'l';   // escaped 0x7F
constexpr uint8_t ZRUB1 = 'm';   // escaped 0xFF
constexpr uint8_t XON = 0x11;
constexpr uint8_t XOFF = 0x13;
constexpr uint8_t DLE = 0x10;
constexpr uint8_t CAN = 0x18;
constexpr uint8_t BS = 0x08;

// Consecutive CAN bytes that cancel a session.
constexpr int kCancelCount = 5;

enum class FrameType : uint8_t {
  ZRQINIT = 0,  // sender: start request
  ZRINIT = 1,   // receiver: ready, with its capabilities
  ZSINIT = 2,   // sender: its escaping wishes and attention string
  ZACK = 3,
  ZFILE = 4,  // sender: file offer, the file info follows as a subpacket
  ZSKIP = 5,  // receiver: skip this file
  ZNAK = 6,   // the last header was damaged
  ZABORT = 7,
  ZFIN = 8,   // end of the session
  ZRPOS = 9,  // receiver: resume the data at this position
  ZDATA = 10,
  ZEOF = 11,
  ZFERR = 12,
  ZCRC = 13,  // receiver asks for, sender gives, the CRC-32 of the file's start
  ZCHALLENGE = 14,
  ZCOMPL = 15,
  ZCAN = 16,
  ZFREECNT = 17,
  ZCOMMAND = 18,
  ZSTDERR = 19,
};

// How a data subpacket ends, and what the sender expects after it.
enum class SubpacketEnd : uint8_t {
  ZCRCE = 'h',  // end of the frame, a header follows, no answer
  ZCRCG = 'i',  // more data follows, no answer
  ZCRCQ = 'j',  // more data follows, the receiver answers ZACK
  ZCRCW = 'k',  // end of the frame, the receiver answers ZACK
};

enum class HeaderForm : uint8_t { Hex, Binary16, Binary32 };

// ZRINIT capability bits (flag byte ZF0).
constexpr uint8_t CANFDX = 0x01;   // full duplex
constexpr uint8_t CANOVIO = 0x02;  // receives while it writes to disk
constexpr uint8_t CANFC32 = 0x20;  // takes CRC-32 frames
constexpr uint8_t ESCCTL = 0x40;   // wants every control byte escaped
constexpr uint8_t ESC8 = 0x80;     // wants bytes with the high bit escaped
// ZSINIT flag bits (ZF0).
constexpr uint8_t TESCCTL = 0x40;
// ZFILE conversion option (ZF0).
constexpr uint8_t ZCBIN = 1;
constexpr uint8_t ZCRESUM = 3;

// The frame type and the four bytes after it. As a position they are little-endian (ZP0 first);
// as flags, ZF0 is the last of them and ZF3 the first.
struct Header {
  FrameType type = FrameType::ZRQINIT;
  std::array<uint8_t, 4> bytes{};

  static Header Position(FrameType type, uint32_t position);
  static Header Flags(FrameType type, uint8_t f0, uint8_t f1 = 0, uint8_t f2 = 0, uint8_t f3 = 0);
  uint32_t Position() const;
  uint8_t F0() const { return bytes[3]; }
  uint8_t F1() const { return bytes[2]; }

  bool operator==(const Header&) const = default;
};

// CRC-16 (polynomial 0x1021, start 0) and CRC-32 (the reflected 0x04C11DB7 of zlib) as the
// frames carry them.
uint16_t Crc16(uint16_t crc, const uint8_t* bytes, size_t count);
uint32_t Crc32(uint32_t crc, const uint8_t* bytes, size_t count);

// Appends bytes to a buffer with ZDLE escaping. Always escaped: ZDLE, DLE, XON, XOFF (with and
// without the high bit) and a CR that follows '@' on the wire (a modem's "@ CR" command end);
// with escapeControls, every control byte (0x00-0x1F, 0x80-0x9F) too.
class Escaper {
 public:
  explicit Escaper(bool escapeControls = false) : all_(escapeControls) {}
  void SetEscapeControls(bool all) { all_ = all; }
  bool EscapeControls() const { return all_; }

  // Appends b, escaped where it must be.
  void Put(std::vector<uint8_t>& out, uint8_t b);
  void Put(std::vector<uint8_t>& out, const uint8_t* bytes, size_t count);
  // Appends b as it is (a frame's own ZDLE, ZPAD and end codes).
  void PutRaw(std::vector<uint8_t>& out, uint8_t b);

  // True when b must be escaped after `previous` went out on the wire.
  static bool MustEscape(uint8_t b, uint8_t previous, bool all);

 private:
  bool all_;
  uint8_t last_ = 0;  // the last byte on the wire
};

// "**" ZDLE "B", type, four bytes and CRC-16 as lowercase hex, CR LF (LF with the high bit),
// then XON except after ZACK and ZFIN.
void AppendHexHeader(std::vector<uint8_t>& out, const Header& header);
// ZPAD ZDLE "A" (CRC-16) or "C" (CRC-32), then type, four bytes and CRC, escaped.
void AppendBinaryHeader(std::vector<uint8_t>& out, const Header& header, bool crc32,
                        Escaper& escaper);
// The data escaped, ZDLE and the end code, the CRC of data and end code escaped; XON after
// ZCRCW.
void AppendSubpacket(std::vector<uint8_t>& out, const uint8_t* data, size_t count, SubpacketEnd end,
                     bool crc32, Escaper& escaper);

// What the decoder found.
struct FrameEvent {
  enum class Kind : uint8_t {
    Header,        // a header with a good CRC
    Subpacket,     // a data subpacket with a good CRC: FrameDecoder::Data() holds its bytes
    BadHeader,     // a header whose CRC or hex digits were wrong
    BadSubpacket,  // a subpacket with a wrong CRC, a bad escape or too long
    Cancel,        // kCancelCount CAN bytes in a row
  };
  Kind kind = Kind::Header;
  Header header;                           // Header
  HeaderForm form = HeaderForm::Hex;       // Header
  SubpacketEnd end = SubpacketEnd::ZCRCE;  // Subpacket
};

class FrameDecoder {
 public:
  // The longest subpacket taken; a longer one is reported as BadSubpacket.
  static constexpr size_t kMaxSubpacket = 8192;

  FrameDecoder();

  // Takes the next received byte; returns an event when the byte completes one. After a
  // header of ZDATA, ZFILE, ZSINIT or ZCOMMAND the decoder reads the subpackets that follow
  // (with the header's CRC), until one ends with ZCRCE or ZCRCW or is damaged; then it looks
  // for the next header, skipping whatever comes before it.
  std::optional<FrameEvent> Take(uint8_t b);
  // The same for bytes[0..count), up to and including the first byte that completes an event
  // (then in `event`); returns the bytes taken. Plain data bytes are taken in runs.
  size_t TakeSome(const uint8_t* bytes, size_t count, std::optional<FrameEvent>& event);

  // The data of the last Subpacket event, valid until the next call of Take.
  const std::vector<uint8_t>& Data() const { return data_; }
  // Looks for a header from the next byte on, whatever the decoder was reading.
  void HuntHeader();
  // Bytes skipped while looking for a header since the last event.
  size_t Skipped() const { return skipped_; }

 private:
  enum class State : uint8_t {
    Hunt,     // looking for ZPAD
    Pad,      // after ZPAD
    PadZdle,  // after ZPAD ZDLE
    Hex,      // reading hex digits
    HexTail,  // after a hex header that a subpacket follows: its CR LF
    Binary,   // reading the escaped bytes of a binary header
    Data,     // reading a subpacket's data
    DataCrc,  // reading a subpacket's CRC
  };

  std::optional<FrameEvent> AfterHeader();
  std::optional<FrameEvent> TakeHex(uint8_t b);
  std::optional<FrameEvent> TakeEscaped(uint8_t b);
  std::optional<FrameEvent> TakeDecoded(int value);
  std::optional<FrameEvent> Fail(FrameEvent::Kind kind);

  State state_ = State::Hunt;
  bool escaped_ = false;  // the last byte was a ZDLE inside a binary part
  int cans_ = 0;          // CAN bytes in a row
  bool crc32_ = false;    // the frame being read carries CRC-32
  HeaderForm form_ = HeaderForm::Hex;
  std::array<uint8_t, 14> part_{};  // header bytes (or hex digits) read so far
  size_t partCount_ = 0;
  std::array<uint8_t, 4> crc_{};  // a subpacket's CRC bytes read so far
  size_t crcCount_ = 0;
  SubpacketEnd end_ = SubpacketEnd::ZCRCE;
  bool clearData_ = false;  // data_ belongs to the last event
  size_t tailLeft_ = 0;     // HexTail: CR LF bytes that may still come
  std::vector<uint8_t> data_;
  size_t skipped_ = 0;
};

}  // namespace korvane::zmodem
