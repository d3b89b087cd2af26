// How a device control block maps onto the terminal settings of a serial device: speed, data
// bits, parity, stop bits, hardware and XON/XOFF flow control with its characters. Fields that
// termios has no place for (time-outs, limits, the event and error characters, ...) are not
// touched here; the device keeps them as given.
#pragma once

#include <termios.h>

#include <cstdint>

#include "platform/comm.h"

namespace korvane {

// The termios speed for a rate in bits per second (or DCB_RATE_115200); B0 when termios has
// none for it.
speed_t SpeedForRate(uint16_t rate);
// The rate of a termios speed (DCB_RATE_115200 for B115200); 0 when it does not fit the
// 16-bit field.
uint16_t RateForSpeed(speed_t speed);

// Sets the raw mode of the driver: no echo, no line editing, no signals, no CR/LF translation
// on input or output, 8 data bits without parity and without parity checking, receiver on,
// modem status lines ignored. Errors are marked in band (PARMRK, see parity_mark_decoder.h):
// breaks always; parity and framing errors while parity checking (INPCK) is on, for the
// terminal driver marks both only then.
void MakeRaw(termios& t);

// Applies the block's settings to t; parity checking (INPCK) follows the block's fParity flag
// (Flags1 & DCB_F1_PARITY). Returns 0, or IE_BAUDRATE, IE_BYTESIZE, IE_DEFAULT
// (parity or stop bits out of range) with t unchanged.
int16_t ApplyDeviceBlock(const DeviceBlock& dcb, termios& t);

// The block a port reports before any block was applied to it: what t says (fParity from
// INPCK), and for the rest
// the values of a freshly opened port (binary mode, limits a quarter of the receive queue,
// XON 0x11 and XOFF 0x13 when termios has none). Id is 0.
DeviceBlock DeviceBlockFromTermios(const termios& t, uint16_t inQueue);

}  // namespace korvane
