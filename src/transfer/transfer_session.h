// What a protocol engine has of the caller during one PAKETO_SEND or PAKETO_RECEIVE: the line
// (the port and the caller's stop query, transfer_line.h) and the progress callback. An engine
// reports each file's start, its bytes as they move and its end; a report answered false, like
// a stop on the line, ends the transfer with the protocol's own abort and 261.
#pragma once

#include <cstdint>
#include <string>

#include "transfer/paketo.h"
#include "transfer/protocol.h"
#include "transfer/transfer_line.h"

namespace korvane {

// One progress report as an engine gives it.
struct FileProgress {
  int32_t stage = PAKETO_STAGE_SYNCHRONISING;
  std::string fileName;  // UTF-8; the stored name when receiving
  uint32_t fileNumber = 0;
  int64_t bytesDone = 0;
  int64_t bytesTotal = -1;  // -1: not known
};

class TransferSession {
 public:
  TransferSession(Protocol protocol, TransferLine& line, const PaketoCallbacks* callbacks);

  Protocol protocol() const { return protocol_; }
  TransferLine& Line() { return line_; }
  uint8_t Port() const { return line_.Port(); }

  // Hands the report to the caller's callback; false when it said stop (true without one).
  bool Report(const FileProgress& progress);
  // The most recent report, for engines that update one field at a time.
  FileProgress& Current() { return current_; }
  bool ReportCurrent() { return Report(current_); }
  // Reports that the engine waits for the other side: the report that stands, with a file's
  // start or end turned into PAKETO_STAGE_SYNCHRONISING, so each file starts and ends once.
  bool ReportWaiting();

 private:
  Protocol protocol_;
  TransferLine& line_;
  PaketoProgressCallback progress_ = nullptr;
  void* context_ = nullptr;
  FileProgress current_;
};

}  // namespace korvane
