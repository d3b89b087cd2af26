// The seam between the entry points PAKETO_SEND and PAKETO_RECEIVE and the protocols: each
// protocol is one ProtocolEngine, made by MakeProtocolEngine. The entry points check the
// request (protocol, files, folder), open the download folder, make the line with the caller's
// stop query and the session with its progress callback, and hand them to the engine; the
// engine runs the whole transfer on the caller's thread and returns its result.
//
// An engine
// - reads and writes the port only through the line (port_io.h: ReadBytes, WaitForByte,
//   WriteComm on line.Port()), so the caller's windows stay alive and its stop query is heard;
// - reports through session.Report: PAKETO_STAGE_FILE_START when a file begins, _DATA as its
//   bytes move, _FILE_DONE when it is whole; a report answered false and a stop on the line
//   (line.StopRequested()) end the transfer with the protocol's abort and 261;
// - sends files by the paths it is given (each opened as a regular file, 103 when it cannot
//   be) and reports each by its last path component;
// - receives only through the DownloadFolder (download_folder.h): Receive(sentName, handling)
//   makes the name safe (received_name.h), gives the temporary file, and IncomingFile::Finish
//   puts it in place; nothing else of the engine touches the file system;
// - returns 0 (transfer_result.h) or the first failure: TRANSFER's codes, the I/O results of
//   the files (io_result.h), or BatchResult (protocol.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "transfer/download_folder.h"
#include "transfer/protocol.h"
#include "transfer/transfer_session.h"

namespace korvane {

class ProtocolEngine {
 public:
  virtual ~ProtocolEngine() = default;

  // Sends the files in their order (at least one; exactly one for XMODEM).
  virtual int16_t Send(const std::vector<std::string>& files, TransferSession& session) = 0;

  // Receives into the folder until the sender ends. `givenName` is the caller's name for the
  // file of a protocol that carries none (XMODEM); the others ignore it.
  virtual int16_t Receive(DownloadFolder& folder, const std::string& givenName,
                          TransferSession& session) = 0;
};

// The engine of a protocol; nothing for one this library does not have.
std::unique_ptr<ProtocolEngine> MakeProtocolEngine(Protocol protocol);

}  // namespace korvane
