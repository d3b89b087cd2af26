// The bytes that steer an XMODEM or YMODEM transfer on the line. The XMODEM engine behind
// TRANSFER treats CAN (0x18) like any other unexpected byte.
#pragma once

#include <cstdint>

namespace korvane {

constexpr uint8_t SOH = 0x01;        // starts a block of 128 data bytes
constexpr uint8_t STX = 0x02;        // starts a block of 1024 data bytes (XMODEM-1K, YMODEM)
constexpr uint8_t EOT = 0x04;        // end of file, sent by the sender
constexpr uint8_t ACK = 0x06;        // block or EOT accepted
constexpr uint8_t NAK = 0x15;        // block rejected, checksum start request, abort sequence
constexpr uint8_t CAN = 0x18;        // cancels the transfer when it comes twice (YMODEM)
constexpr uint8_t CRC_START = 0x43;  // "C": start request for CRC mode, sent by the receiver
constexpr uint8_t PAD = 0x1A;        // fills the last block after the file's last byte

}  // namespace korvane
