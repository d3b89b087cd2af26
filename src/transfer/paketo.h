/* The transfer library libpaketo.so: file transfers over a serial port the caller has opened
   with the platform's comm driver. TRANSFER runs one XMODEM transfer (16-bit CRC, or the 8-bit
   checksum when the peer asks for it); PAKETO_SEND and PAKETO_RECEIVE run a transfer with one
   of the protocols below (XMODEM, XMODEM-1K, YMODEM batch, ZMODEM), sending a list of files
   or receiving into a download folder. All run synchronously on the caller's thread, letting
   the window system handle its events through the platform's pump hook while they wait. */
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

/* ---- Transfers with a choice of protocol ---------------------------------------------- */

/* The protocols of PAKETO_SEND and PAKETO_RECEIVE. */
enum {
  PAKETO_XMODEM = 1,    /* 128-byte blocks, CRC-16 or checksum as the receiver asks; one file */
  PAKETO_XMODEM_1K = 2, /* 1024-byte blocks with CRC-16, 128-byte blocks for the tail; one file */
  PAKETO_YMODEM = 3,    /* batch: name, size and date in block 0, several files */
  PAKETO_ZMODEM = 4     /* streaming, with name, size and date, and resume */
};

/* What a receive does with a received file whose name is taken in the download folder. */
enum {
  PAKETO_EXISTING_KEEP_BOTH = 0, /* the received file gets a new name: "name (1).ext" ... */
  PAKETO_EXISTING_OVERWRITE = 1, /* it replaces the existing file, once it has arrived whole */
  PAKETO_EXISTING_RESUME = 2     /* ZMODEM: the existing file is taken as the start of the same
                                    file and only the rest is received; where the protocol
                                    cannot resume, or the files differ, as KEEP_BOTH */
};

/* Result codes of PAKETO_SEND and PAKETO_RECEIVE besides those of TRANSFER. */
enum {
  PAKETO_NOT_AVAILABLE = 262,    /* the protocol is not built into this library */
  PAKETO_INVALID_REQUEST = 263,  /* an unknown protocol, no file, several files for XMODEM, a
                                    missing name or folder, a wrong struct size */
  PAKETO_REMOTE_CANCELLED = 264, /* the other side cancelled the transfer */
  PAKETO_PROTOCOL_ERROR = 265,   /* the other side sent what the protocol does not allow */
  PAKETO_FOLDER_NOT_OPEN = 266   /* the download folder could not be opened */
};

/* The stages a progress report stands for. */
enum {
  PAKETO_STAGE_SYNCHRONISING = 1, /* waiting for the other side: before the first file, between
                                     files and before a file's first byte */
  PAKETO_STAGE_FILE_START = 2,    /* a file begins: name and total are known */
  PAKETO_STAGE_DATA = 3,          /* bytes of the file moved */
  PAKETO_STAGE_FILE_DONE = 4      /* the file has been transferred whole */
};

/* One progress report. The strings stay valid only during the callback. */
typedef struct PaketoProgress {
  int32_t protocol;     /* PAKETO_XMODEM ... */
  int32_t stage;        /* PAKETO_STAGE_... */
  const char* fileName; /* sending: the file's last path component; receiving: the name
                           it is stored under in the download folder (UTF-8); "" before
                           the first file */
  uint32_t fileNumber;  /* 1 for the first file of the transfer, 0 before it */
  int64_t bytesDone;    /* bytes of this file transferred, resumed bytes included */
  int64_t bytesTotal;   /* the file's size, -1 when the protocol does not tell it */
} PaketoProgress;

/* Progress and stop: true goes on, false stops the transfer (PAKETO_STOPPED). */
typedef bool (*PaketoProgressCallback)(void* context, const PaketoProgress* progress);
/* Asked while the transfer waits, each time the window system has handled its pending events:
   true stops the transfer at once (PAKETO_STOPPED). */
typedef bool (*PaketoStopCallback)(void* context);

/* The caller's side of a transfer. Both callbacks may be null; context goes to both. */
typedef struct PaketoCallbacks {
  uint32_t structSize; /* sizeof(PaketoCallbacks), so later fields can be added */
  PaketoProgressCallback progress;
  PaketoStopCallback stop;
  void* context;
} PaketoCallbacks;

/* Sends `fileCount` files (paths in the file system's encoding) with `protocol` over the open
   port (the low byte of its id). XMODEM and XMODEM-1K take exactly one file. Returns 0 when
   every file went whole, else the result of the first failure (TRANSFER's codes and those
   above); a file that cannot be opened is 103 before any byte moves. callbacks may be null. */
PAKETO_EXPORT int16_t PAKETO_SEND(int32_t protocol, const char* const* files, uint32_t fileCount,
                                  uint8_t port, const PaketoCallbacks* callbacks);

/* Receives with `protocol` into the folder `folder` over the open port. The names the other
   side sends are untrusted: only their last path component ("/" or "\\" ends a folder) is
   used; control characters and bytes that are no UTF-8 become "_", so does a leading "-" or
   "."; an empty name, "." or ".." becomes "empfangen"; nothing is written outside the folder
   or through a symbolic link.
   Each file arrives in a temporary file in the folder and takes its name when it is whole;
   `existing` (PAKETO_EXISTING_...) decides what happens when the name is taken. XMODEM and
   XMODEM-1K carry no name: `fileName` is then the name to store under (made safe the same
   way); the other protocols ignore it (it may be null). Returns 0 when the sender ended the
   batch and every file arrived whole, else the result of the first failure. */
PAKETO_EXPORT int16_t PAKETO_RECEIVE(int32_t protocol, const char* folder, const char* fileName,
                                     int32_t existing, uint8_t port,
                                     const PaketoCallbacks* callbacks);

/* The library's exit routine; it has no work of its own and returns 1. */
PAKETO_EXPORT int16_t WEP(int16_t exitType);

#ifdef __cplusplus
}
#endif

#endif
