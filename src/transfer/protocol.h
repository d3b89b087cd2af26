// The protocols and the handling of taken names of PAKETO_SEND and PAKETO_RECEIVE, as the
// engine's code names them; the values are those of paketo.h.
#pragma once

#include <cstdint>
#include <optional>

#include "transfer/paketo.h"

namespace korvane {

enum class Protocol : int32_t {
  Xmodem = PAKETO_XMODEM,
  Xmodem1k = PAKETO_XMODEM_1K,
  Ymodem = PAKETO_YMODEM,
  Zmodem = PAKETO_ZMODEM,
};

// What happens to a received file whose name is taken in the download folder.
enum class ExistingFile : int32_t {
  KeepBoth = PAKETO_EXISTING_KEEP_BOTH,
  Overwrite = PAKETO_EXISTING_OVERWRITE,
  Resume = PAKETO_EXISTING_RESUME,
};

// The protocol of a code from the C interface; nothing for an unknown one.
std::optional<Protocol> ProtocolFromCode(int32_t code);
std::optional<ExistingFile> ExistingFileFromCode(int32_t code);

// The result codes of PAKETO_SEND and PAKETO_RECEIVE beyond TRANSFER's (transfer_result.h).
enum class BatchResult : int16_t {
  NotAvailable = PAKETO_NOT_AVAILABLE,
  InvalidRequest = PAKETO_INVALID_REQUEST,
  RemoteCancelled = PAKETO_REMOTE_CANCELLED,
  ProtocolError = PAKETO_PROTOCOL_ERROR,
  FolderNotOpen = PAKETO_FOLDER_NOT_OPEN,
};

constexpr int16_t Code(BatchResult r) {
  return static_cast<int16_t>(r);
}

}  // namespace korvane
