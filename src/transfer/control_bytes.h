// The bytes that steer an XMODEM transfer on the line. No other control byte has a meaning to
// the engine; in particular CAN (0x18) is treated like any other unexpected byte.
#pragma once

#include <cstdint>

namespace korvane {

constexpr uint8_t SOH = 0x01;        // starts every block
constexpr uint8_t EOT = 0x04;        // end of file, sent by the sender
constexpr uint8_t ACK = 0x06;        // block or EOT accepted
constexpr uint8_t NAK = 0x15;        // block rejected, checksum start request, abort sequence
constexpr uint8_t CRC_START = 0x43;  // "C": start request for CRC mode, sent by the receiver
constexpr uint8_t PAD = 0x1A;        // fills the last block after the file's last byte

}  // namespace korvane
