// The communications driver: serial ports opened by name ("COM1", "COM2"), each with a receive
// and a transmit queue filled and drained in the background. The calls keep the 16-bit
// semantics the program and the transfer library were written against: small port ids,
// counts as 16-bit values, negative results for errors. One table of open ports per process
// is shared by everything that links the platform library.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)

// The 25-byte device control block, packed and little-endian as stored in KORVANE.PRM.
typedef struct DeviceBlock {
  uint8_t Id;           // port id
  uint16_t BaudRate;    // bits per second, or DCB_RATE_115200 or DCB_RATE_OTHER
  uint8_t ByteSize;     // data bits, 5 to 8
  uint8_t Parity;       // 0 none, 1 odd, 2 even, 3 mark, 4 space
  uint8_t StopBits;     // 0 one, 1 one and a half, 2 two
  uint16_t RlsTimeout;  // kept as given
  uint16_t CtsTimeout;  // kept as given
  uint16_t DsrTimeout;  // kept as given
  uint8_t Flags1;       // DCB_F1_* bits
  uint8_t Flags2;       // DCB_F2_* bits
  char XonChar;
  char XoffChar;
  uint16_t XonLim;
  uint16_t XoffLim;
  char PeChar;
  char EofChar;
  char EvtChar;
  uint16_t TxDelay;
} DeviceBlock;

// The communications status record: status bits and the two queue fill levels.
typedef struct ComStat {
  uint8_t Status;
  uint16_t cbInQue;
  uint16_t cbOutQue;
} ComStat;

#pragma pack(pop)

// The 16-bit BaudRate field holds a rate in bits per second below 0xFF00; 115200 bit/s, which
// does not fit, is held as the code DCB_RATE_115200 (the high byte 0xFF marks a code, not a
// rate). Any other rate is DCB_RATE_OTHER: the port runs at the rate SetCommRate gave it, and
// SetCommState with this code keeps the port's rate as it is.
enum { DCB_RATE_115200 = 0xFF1C, DCB_RATE_OTHER = 0xFFFF };
// The highest rate SetCommRate takes, in bits per second.
enum { COMM_RATE_MAX = 4000000 };

// Bits of ComStat.Status: why transmission waits, and the end-of-file and immediate states.
enum {
  CSTF_CTSHOLD = 0x01,
  CSTF_DSRHOLD = 0x02,
  CSTF_RLSDHOLD = 0x04,
  CSTF_XOFFHOLD = 0x08,
  CSTF_XOFFSENT = 0x10,
  CSTF_EOF = 0x20,
  CSTF_TXIM = 0x40
};

// Flags1 bits, from bit 0.
enum {
  DCB_F1_BINARY = 0x01,
  DCB_F1_RTS_DISABLE = 0x02,
  DCB_F1_PARITY = 0x04,
  DCB_F1_OUTX_CTS_FLOW = 0x08,
  DCB_F1_OUTX_DSR_FLOW = 0x10,
  DCB_F1_DTR_DISABLE = 0x80
};

// Flags2 bits, from bit 0.
enum {
  DCB_F2_OUTX = 0x01,
  DCB_F2_INX = 0x02,
  DCB_F2_PE_CHAR = 0x04,
  DCB_F2_NULL = 0x08,
  DCB_F2_CH_EVT = 0x10,
  DCB_F2_DTR_FLOW = 0x20,
  DCB_F2_RTS_FLOW = 0x40
};

// Error results of OpenComm and SetCommState.
enum {
  IE_BADID = -1,
  IE_OPEN = -2,
  IE_NOPEN = -3,
  IE_MEMORY = -4,
  IE_DEFAULT = -5,
  IE_HARDWARE = -10,
  IE_BYTESIZE = -11,
  IE_BAUDRATE = -12
};

// Error bits returned (and cleared) by GetCommError.
enum {
  CE_RXOVER = 0x0001,
  CE_OVERRUN = 0x0002,
  CE_RXPARITY = 0x0004,
  CE_FRAME = 0x0008,
  CE_BREAK = 0x0010,
  // Input/output error on the device: a write to it failed, or it hung up or vanished (the
  // other end of a pseudo-terminal closed, a USB adapter was unplugged). Reported once; the
  // port takes no more input and drops what is written to it until it is closed.
  CE_IOE = 0x0400
};

// Bits of the modem status lines (GetCommModemStatus).
enum { MS_CTS_ON = 0x10, MS_DSR_ON = 0x20, MS_RING_ON = 0x40, MS_RLSD_ON = 0x80 };

// EscapeCommFunction codes.
enum { SETXOFF = 1, SETXON = 2, SETRTS = 3, CLRRTS = 4, SETDTR = 5, CLRDTR = 6, RESETDEV = 7 };

// Opens "COM1" or "COM2" with receive and transmit queues of the given sizes; returns the port
// id, or a negative IE_ code (GetCommErrorText then tells why). The device a name stands for is
// the one the program configured at start (SetCommConfiguration, comm_configuration.h); the
// library prints nothing.
int16_t OpenComm(const char* name, uint16_t inQueue, uint16_t outQueue);
// Closes the port before it returns: output still queued gets up to a second to leave, a
// thread waiting in WaitCommInput returns 0 at once, the device's descriptor is closed, its
// locks are released and the terminal settings it had when it was opened are put back, so
// the device can be opened again at once. Calls on the id afterwards return IE_BADID.
int16_t CloseComm(int16_t id);
// Takes up to n received bytes without waiting; returns the count.
int16_t ReadComm(int16_t id, void* buf, int16_t n);
// Takes as many of the n bytes as the transmit queue has room for; returns that count. A write
// the device refuses shows as CE_IOE in GetCommError.
int16_t WriteComm(int16_t id, const void* buf, int16_t n);
// Returns and clears the error bits (CE_*) gathered since the last call; fills stat, when it is
// not null, with the status bits and the queue fill levels.
int16_t GetCommError(int16_t id, ComStat* stat);
int16_t GetCommState(int16_t id, DeviceBlock* dcb);
int16_t SetCommState(const DeviceBlock* dcb);
int32_t EscapeCommFunction(int16_t id, int16_t fn);

// Closes the device of an open port from a signal handler: only the descriptor is closed,
// without locks or waiting, so it is safe while the program dies of a fatal signal. The
// port's entry stays until CloseComm or the end of the process.
int16_t CloseCommAtSignal(int16_t id);

// Waits up to `microseconds` for received bytes on the port, returning at once when some are
// queued. Returns 1 when bytes are waiting, 0 on time-out, a negative IE_ code for a bad id.
// Lets a polling reader pace itself without keeping a core busy.
// A hung-up device (CE_IOE) does not end the wait early: it lasts its whole time.
int16_t WaitCommInput(int16_t id, int32_t microseconds);

// A descriptor for an event loop's watcher (QSocketNotifier, poll) that is readable while
// received bytes wait on the port that ReadComm has not taken yet: in the receive queue, or
// still in the device. Level-triggered: it stops being readable once ReadComm has taken them
// all, and becomes readable again for the next byte, whether the port's driver thread has
// moved it into the queue or it still waits in the device. Only poll it; never read from it
// or close it. It belongs to the port and is closed by CloseComm: remove its watcher first.
// Returns the descriptor, or IE_BADID for an id that names no open port (or a port that has
// no such descriptor).
int GetCommEventHandle(int16_t id);

// Copies the reason the last failed OpenComm on the calling thread gave, such as
// "COM1 (/dev/ttyS0): no such device", into buffer as a NUL-terminated string, cut to fit
// size bytes. Returns the length of the whole reason (without the NUL), which is more than
// was copied when the buffer is too small; 0 and an empty string when no OpenComm has failed
// on this thread. buffer may be null when size is 0, to ask for the length alone. A later
// OpenComm that succeeds keeps the text; only the next failure replaces it.
int16_t GetCommErrorText(char* buffer, int16_t size);

// Fills status with the modem status lines of the port (MS_* bits): clear to send, data set
// ready, ring and carrier detect (RLSD). A line the device cannot tell reads as off. Returns 0
// or IE_BADID.
int16_t GetCommModemStatus(int16_t id, uint16_t* status);

// 1 when the port's device has modem status lines that GetCommModemStatus reads (a serial
// adapter or a board's UART), 0 when it has none (a pseudo-terminal), or IE_BADID.
int16_t HasCommModemLines(int16_t id);

// Sets the port's rate to any value from 1 to COMM_RATE_MAX bits per second, standard or not;
// the block GetCommState reports then holds the rate in its field where it fits, else
// DCB_RATE_OTHER. Returns 0, IE_BAUDRATE (a rate out of range, or one the device refuses: the
// port keeps the rate it had) or IE_BADID.
int16_t SetCommRate(int16_t id, uint32_t bitsPerSecond);
// Fills rate with the port's rate in bits per second. Returns 0 or IE_BADID.
int16_t GetCommRate(int16_t id, uint32_t* bitsPerSecond);

// Puts the line into the break state (the transmit line held at space) until ClearCommBreak.
// A device without a line to hold (a pseudo-terminal, the built-in modem) takes both calls and
// does nothing. Return 0, -1 when the device refuses, or IE_BADID.
int16_t SetCommBreak(int16_t id);
int16_t ClearCommBreak(int16_t id);

// Bits of the link state (GetCommLinkState): what the far end of a network line has agreed to.
// A serial device reports none of them.
enum {
  // The line is a telnet connection of the built-in modem (online, or held in command mode).
  LS_TELNET = 0x01,
  // The far end echoes what it is sent (it offered ECHO and we agreed), and the modem is online:
  // a terminal that echoed typed characters itself would show them twice.
  LS_REMOTE_ECHO = 0x02,
  // What we send passes unchanged (BINARY on our side). Without it a carriage return goes out
  // as CR NUL, which the far end takes back to CR.
  LS_BINARY_SEND = 0x04,
  // What we receive passes unchanged (BINARY on the far end's side). Without it a CR NUL the
  // far end sends arrives as a bare CR: eight-bit data cannot be told from text.
  LS_BINARY_RECEIVE = 0x08
};

// Fills state with the LS_* bits of the port's line as they are now. Returns 0 or IE_BADID.
int16_t GetCommLinkState(int16_t id, uint16_t* state);

// Tells the port's line which terminal the program shows: a terminal type name (RFC 1091: 1 to
// 40 letters, digits, "-", "/", ".", "+" or "_"; null or "" for none) and its grid in character
// cells. The built-in modem keeps it for the connection under way and every later one: it
// answers a telnet host's questions for the window size (NAWS) and the terminal type with it,
// and sends a changed grid to a host that asked for the window size (a changed type reaches
// the host at its next question). Until a port is told, the modem refuses both options. A
// serial device ignores it. Returns 0, IE_BADID, or IE_DEFAULT (and changes nothing) for a
// name that is no terminal type, or a name with a grid without cells.
int16_t SetCommTerminal(int16_t id, const char* type, uint16_t columns, uint16_t rows);

#ifdef __cplusplus
}  // extern "C"

static_assert(sizeof(DeviceBlock) == 25, "DeviceBlock is 25 bytes");
static_assert(sizeof(ComStat) == 5, "ComStat is 5 bytes");
#endif
