// What both sides of a ZMODEM session are given and what they end with: the settings, the
// progress report (which also lets the caller stop), and the outcome.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "transfer/transfer_session.h"

namespace korvane::zmodem {

struct ZmodemOptions {
  // The wait for an answer before it is asked for again, and how often.
  std::chrono::milliseconds timeout{10000};
  int retries = 10;
  // Consecutive damaged frames (without good data between them) before the session is
  // cancelled.
  int errorLimit = 30;
  // Escape every control byte on the way out (and the receiver asks the sender to).
  bool escapeControls = false;
  // Receiver: offers CRC-32; sender: uses it when the receiver offers it.
  bool crc32 = true;
  // Sender: the data bytes in one subpacket, the bytes between the receiver's acknowledgements,
  // and the most sent beyond the last acknowledgement.
  uint32_t subpacket = 1024;
  uint32_t ackInterval = 8192;
  uint32_t window = 32768;
  // Sender: asks the receiver to resume what it has of each file.
  bool askResume = false;
};

// Called when a file starts (PAKETO_STAGE_FILE_START), as its data moves (_DATA: bytesDone
// counts the file's bytes at the receiver, with those it had before a resume) and when it is
// whole (_FILE_DONE); false stops the session (the other side is told with the cancel
// sequence).
using ZmodemProgressFn = std::function<bool(const FileProgress&)>;

enum class ZmodemOutcome : uint8_t {
  Success,
  TimedOut,         // the other side stopped answering
  TooManyErrors,    // errorLimit damaged frames in a row
  Stopped,          // the progress report or the stop query said stop
  CancelledByPeer,  // the other side sent its cancel sequence
  PortFailed,       // the port failed or hung up
  FileError,        // a file could not be opened, read, written or finished (see IoError)
  Incomplete,       // the sender ended the session in the middle of a file
};

}  // namespace korvane::zmodem
