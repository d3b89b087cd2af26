// The built-in modem as a device of the comm table: a COM name mapped to "modem" opens it
// instead of a serial device. It answers Hayes commands (hayes_modem.h) and dials hosts over
// TCP, with telnet (telnet_codec.h) unless the dial text says "tcp:". To the comm functions it
// is a port like any other: ReadComm takes what the modem and the remote side sent,
// WriteComm feeds the modem, SetCommState sets the rate CONNECT reports, EscapeCommFunction
// with CLRDTR hangs up, GetCommModemStatus reports the carrier, GetCommLinkState what the
// telnet host agreed to (its echo, binary mode each way), and SetCommTerminal the terminal the
// host is told of (its type and window size).
//
// A thread of its own resolves and connects (so the program's thread never waits on the
// network) and moves bytes between the socket and the queues. What the remote side sends is
// read only while the receive queue has room for it, so a server that never stops sending
// is held back by TCP and cannot grow memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/comm_device.h"
#include "platform/modem/modem_options.h"

namespace korvane {

// The device path that stands for the built-in modem (in any case).
inline constexpr const char* kModemDevicePath = "modem";

// True when a configured device path names the built-in modem.
bool IsModemDevicePath(const std::string& path);

// Opens a modem with queues of the given sizes (neither 0) and the given settings for OpenComm,
// named `label` in the reason of a failure. On failure (no descriptors or thread to spare)
// returns null, sets error to a negative IE_ code and records the reason for GetCommErrorText.
std::unique_ptr<CommDevice> OpenModemDevice(const std::string& label, uint16_t inQueue,
                                            uint16_t outQueue, const ModemOptions& options,
                                            int16_t& error);

}  // namespace korvane
