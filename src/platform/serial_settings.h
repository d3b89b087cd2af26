// How a device control block maps onto the terminal settings of a serial device: speed, data
// bits, parity, stop bits, hardware and XON/XOFF flow control with its characters. Fields that
// termios has no place for (time-outs, limits, the event and error characters, ...) are not
// touched here; the device keeps them as given.
#pragma once

#include <termios.h>

#include <cstdint>

#include "platform/comm.h"

namespace korvane {

// The termios speed for a rate in bits per second; B0 when termios has none for it (the rate is
// then set as one of its own, SetOtherRate in serial_rate.h).
speed_t SpeedForRate(uint32_t rate);
// The rate in bits per second of a termios speed; 0 for one that stands for no fixed rate
// (B0, BOTHER).
uint32_t RateForSpeed(speed_t speed);

// Sets the raw mode of the driver: no echo, no line editing, no signals, no CR/LF translation
// on input or output, 8 data bits without parity and without parity checking, receiver on,
// modem status lines ignored. Errors are marked in band (PARMRK, see parity_mark_decoder.h):
// breaks always; parity and framing errors while parity checking (INPCK) is on, for the
// terminal driver marks both only then.
void MakeRaw(termios& t);

// Applies the block's settings to t at `rate` bits per second; parity checking (INPCK) follows
// the block's fParity flag (Flags1 & DCB_F1_PARITY). A rate termios has a constant for is set
// in t; any other one leaves t's speed for the caller to set on the tty. Returns 0, or
// IE_BAUDRATE (0 or above kMaxLineRate), IE_BYTESIZE, IE_DEFAULT (parity or stop bits out of
// range) with t unchanged.
int16_t ApplyDeviceBlock(const DeviceBlock& dcb, uint32_t rate, termios& t);
// The same at the rate of the block's field (IE_BAUDRATE for DCB_RATE_OTHER, which holds none).
int16_t ApplyDeviceBlock(const DeviceBlock& dcb, termios& t);

// The block a port reports before any block was applied to it: what t says (fParity from
// INPCK; a speed without a fixed rate as DCB_RATE_OTHER), and for the rest
// the values of a freshly opened port (binary mode, limits a quarter of the receive queue,
// XON 0x11 and XOFF 0x13 when termios has none). Id is 0.
DeviceBlock DeviceBlockFromTermios(const termios& t, uint16_t inQueue);

}  // namespace korvane
