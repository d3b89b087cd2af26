/* The transfer library libpaketo.so: one XMODEM file transfer (16-bit CRC, or the 8-bit
   checksum when the peer asks for it) over a serial port the caller has opened with the
   platform's comm driver. TRANSFER runs synchronously on the caller's thread, letting the
   window system handle its events through the platform's pump hook while it waits. */
#ifndef KORVANE_TRANSFER_PAKETO_H
#define KORVANE_TRANSFER_PAKETO_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define PAKETO_EXPORT __attribute__((visibility("default")))
#else
#define PAKETO_EXPORT
#endif

/* Progress and stop: one of the values below while the two sides agree on the mode, then
   k >= 1 blocks transferred (at most 32767 is reported); never 0. True goes on, false stops
   the transfer at this point (the library sends four NAK and returns 261). */
typedef bool (*TransferCallback)(int16_t progress);

/* The progress values of the handshake. */
enum {
  PAKETO_PROGRESS_SYNCHRONISING = -1, /* waiting for the other side */
  PAKETO_PROGRESS_CRC = -2,           /* 16-bit CRC agreed */
  PAKETO_PROGRESS_CHECKSUM = -3       /* 8-bit checksum agreed */
};

/* Result codes of TRANSFER. */
enum {
  PAKETO_SUCCESS = 0,         /* file transferred and EOT acknowledged */
  PAKETO_FILE_NOT_OPEN = 103, /* the file to send could not be opened (an I/O result) */
  /* 1..255: I/O result of the data file: 103 a file to send could not be opened, 3 path
     not found, 4 too many open files, 5 access denied, 100 read error of the file being
     sent, 101 the received file could not be finished (cut or close failed), ... */
  PAKETO_RESERVED_REJECTED = 256, /* Reserved was not 0; nothing was done */
  PAKETO_ABORT_NOT_SENT = 257,    /* the abort sequence could not be written */
  PAKETO_TIMED_OUT = 258,         /* time-out, or a control byte could not be written */
  PAKETO_BLOCK_NOT_WRITTEN = 259, /* a received block could not be written to the file */
  PAKETO_NOT_ACKNOWLEDGED = 260,  /* a block got no ACK after 5 attempts */
  PAKETO_STOPPED = 261            /* the callback answered false, or the stop query true */
};

/* Asked while the transfer waits for the other side, each time the window system has handled
   its pending events: true when the caller wants the transfer stopped now (say the user
   pressed a key to stop it in those events). */
typedef bool (*TransferStopQuery)(void);

/* Sends (send != 0) the existing file fileName, or receives into fileName (created or
   replaced), over the open port `port` (the low byte of its id). reserved must be 0. A null
   callback reports nowhere and never stops. The file is closed and all memory released
   before the call returns, whatever the result. The callback is the only way to stop this
   transfer, so a stop takes effect at its next progress point. */
PAKETO_EXPORT int16_t TRANSFER(const char* fileName, uint8_t port, uint8_t send, uint8_t reserved,
                               TransferCallback callback);

/* TRANSFER with a stop query besides the callback: once stopQuery answers true, the wait in
   progress ends at once and the transfer stops as though the callback had answered false (the
   library sends four NAK and returns 261). A null stopQuery makes it TRANSFER. */
PAKETO_EXPORT int16_t TRANSFER_WITH_STOP(const char* fileName, uint8_t port, uint8_t send,
                                         uint8_t reserved, TransferCallback callback,
                                         TransferStopQuery stopQuery);

/* The library's exit routine; it has no work of its own and returns 1. */
PAKETO_EXPORT int16_t WEP(int16_t exitType);

#ifdef __cplusplus
}
#endif

#endif
