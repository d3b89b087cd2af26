// The entry points of libpaketo.so.

#include "transfer/paketo.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "transfer/block_transfer.h"
#include "transfer/default_callback.h"
#include "transfer/download_folder.h"
#include "transfer/protocol.h"
#include "transfer/protocol_engine.h"
#include "transfer/receive_file.h"
#include "transfer/send_file.h"
#include "transfer/transfer_result.h"
#include "transfer/transfer_session.h"

namespace {

using namespace korvane;

// The caller's callbacks, or nothing when the struct is missing or too small to hold them.
const PaketoCallbacks* UsableCallbacks(const PaketoCallbacks* callbacks) {
  if (callbacks == nullptr) return nullptr;
  // The stated size must cover context completely. A longer struct passes; a shorter one gives
  // null, which the entry points tell from a missing struct by testing the pointer first.
  return callbacks->structSize >= offsetof(PaketoCallbacks, context) + sizeof(void*) ? callbacks
                                                                                     : nullptr;
}

// The lambda copies both pointers, so it does not read the struct again, but what context points
// at must stay valid while the query is in use. Without a stop callback the function is empty.
std::function<bool()> StopQueryOf(const PaketoCallbacks* callbacks) {
  if (callbacks == nullptr || callbacks->stop == nullptr) return {};
  return [stop = callbacks->stop, context = callbacks->context] { return stop(context); };
}

// XMODEM carries one file and no file name, so PAKETO_SEND demands exactly one path for these two
// and PAKETO_RECEIVE demands a name.
bool SingleFileProtocol(Protocol protocol) {
  return protocol == Protocol::Xmodem || protocol == Protocol::Xmodem1k;
}

}  // namespace

extern "C" PAKETO_EXPORT int16_t TRANSFER(const char* fileName, uint8_t port, uint8_t send,
                                          uint8_t reserved, TransferCallback callback) {
  return TRANSFER_WITH_STOP(fileName, port, send, reserved, callback, nullptr);
}

// One return value serves both kinds of outcome: an I/O result when the file cannot be opened or
// finished, otherwise what SendFile or ReceiveFile returned. Any nonzero send means sending.
extern "C" PAKETO_EXPORT int16_t TRANSFER_WITH_STOP(const char* fileName, uint8_t port,
                                                    uint8_t send, uint8_t reserved,
                                                    TransferCallback callback,
                                                    TransferStopQuery stopQuery) {
  using namespace korvane;
  if (!callback) callback = DefaultCallback;
  // Reserved other than 0 has no meaning: refuse before the file or the port is touched.
  if (reserved != 0) return Code(TransferResult::ReservedRejected);
  int16_t ioResult = 0;
  std::unique_ptr<BlockTransfer> transfer =
      BlockTransfer::Create(send != 0, port, fileName, ioResult);
  if (!transfer) return ioResult;
  TransferLine line(port, stopQuery);
  int16_t result =
      send != 0 ? SendFile(*transfer, line, callback) : ReceiveFile(*transfer, line, callback);
  // A received file that cannot be finished on disk is no success.
  int16_t finished = transfer->Finish(result == Code(TransferResult::Success));
  // Only a success is replaced: a failed transfer keeps its own result, while a complete one whose
  // Finish gives 101 returns 101.
  if (result == Code(TransferResult::Success) && finished != 0) result = finished;
  return result;
}

// Ignores its argument and touches no state.
extern "C" PAKETO_EXPORT int16_t WEP(int16_t) {
  return 1;
}

// The request is checked in full before the engine and the line are made, so an invalid one
// returns without either.
extern "C" PAKETO_EXPORT int16_t PAKETO_SEND(int32_t protocolCode, const char* const* files,
                                             uint32_t fileCount, uint8_t port,
                                             const PaketoCallbacks* callbacks) {
  const std::optional<Protocol> protocol = ProtocolFromCode(protocolCode);
  const int16_t invalid = Code(BatchResult::InvalidRequest);
  if (!protocol || files == nullptr || fileCount == 0) return invalid;
  // Passing no callbacks is allowed, but a struct too small to use is refused rather than ignored.
  if (callbacks != nullptr && UsableCallbacks(callbacks) == nullptr) return invalid;
  if (SingleFileProtocol(*protocol) && fileCount != 1) return invalid;
  std::vector<std::string> paths;
  paths.reserve(fileCount);
  for (uint32_t i = 0; i < fileCount; ++i) {
    // One null entry refuses the whole batch before any file is sent.
    if (files[i] == nullptr) return invalid;
    paths.emplace_back(files[i]);
  }
  std::unique_ptr<ProtocolEngine> engine = MakeProtocolEngine(*protocol);
  // A known protocol code can still have no engine, which is reported apart from an invalid
  // request.
  if (!engine) return Code(BatchResult::NotAvailable);
  TransferLine line(port, StopQueryOf(callbacks));
  TransferSession session(*protocol, line, callbacks);
  return engine->Send(paths, session);
}

extern "C" PAKETO_EXPORT int16_t PAKETO_RECEIVE(int32_t protocolCode, const char* folderPath,
                                                const char* fileName, int32_t existingCode,
                                                uint8_t port, const PaketoCallbacks* callbacks) {
  const std::optional<Protocol> protocol = ProtocolFromCode(protocolCode);
  const std::optional<ExistingFile> existing = ExistingFileFromCode(existingCode);
  const int16_t invalid = Code(BatchResult::InvalidRequest);
  if (!protocol || !existing || folderPath == nullptr || folderPath[0] == '\0') return invalid;
  if (callbacks != nullptr && UsableCallbacks(callbacks) == nullptr) return invalid;
  if (SingleFileProtocol(*protocol) && (fileName == nullptr || fileName[0] == '\0')) return invalid;
  std::unique_ptr<ProtocolEngine> engine = MakeProtocolEngine(*protocol);
  if (!engine) return Code(BatchResult::NotAvailable);
  // Opened before the line is made, so a folder that cannot be opened ends the call first. Being
  // declared earlier, it also outlives line and session, and received files borrow its descriptor
  // until they are finished.
  std::unique_ptr<DownloadFolder> folder = DownloadFolder::Open(folderPath, *existing);
  if (!folder) return Code(BatchResult::FolderNotOpen);
  TransferLine line(port, StopQueryOf(callbacks));
  TransferSession session(*protocol, line, callbacks);
  // A null name becomes an empty one here; only protocols that are not single-file get this far
  // without a name.
  return engine->Receive(*folder, fileName != nullptr ? fileName : "", session);
}
