/*
 * Keeps the latest progress report and hands it to the caller's callback, whose answer tells the
 * engine whether to go on.
 */
#include "transfer/transfer_session.h"

#include <cstddef>

namespace korvane {

TransferSession::TransferSession(Protocol protocol, TransferLine& line,
                                 const PaketoCallbacks* callbacks)
    : protocol_(protocol), line_(line) {
  // Fields beyond what the caller's struct holds stay unset.
  if (callbacks != nullptr &&
      callbacks->structSize >= offsetof(PaketoCallbacks, context) + sizeof(void*)) {
    progress_ = callbacks->progress;
    context_ = callbacks->context;
  }
}

bool TransferSession::Report(const FileProgress& progress) {
  if (&progress != &current_) current_ = progress;
  if (progress_ == nullptr) return true;
  // The report borrows the name's characters, so its pointer holds only while progress.fileName
  // stays unchanged.
  const PaketoProgress report{static_cast<int32_t>(protocol_),
                              progress.stage,
                              progress.fileName.c_str(),
                              progress.fileNumber,
                              progress.bytesDone,
                              progress.bytesTotal};
  return progress_(context_, &report);
}

bool TransferSession::ReportWaiting() {
  // A data stage is left as it is, so a wait in the middle of a file repeats the last byte count.
  if (current_.stage == PAKETO_STAGE_FILE_START || current_.stage == PAKETO_STAGE_FILE_DONE)
    current_.stage = PAKETO_STAGE_SYNCHRONISING;
  return Report(current_);
}

}  // namespace korvane
