// The port parameters flood_bench hands the program with --flow-control (apart from the bench,
// whose X headers do not mix with the program's).
#pragma once

#include <string>

// Writes KORVANE.PRM into the folder `home` (ending in '/') as the program stores it itself:
// COM1, 2400 bit/s, 8 data bits, no parity, one stop bit, and XON/XOFF input flow control, so
// that a full receive queue holds the line back instead of dropping what arrives. False when
// the file could not be written.
bool WriteFlowControlParameters(const std::string& home);
