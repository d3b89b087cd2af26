/*
 * Runs a one-file XMODEM transfer on top of the block engine. Each direction opens its file,
 * reports the start, and gives SendFile or ReceiveFile a callback that turns block progress into
 * session reports; Finish comes next, and the end is reported only on success. The session's
 * current report is the state they share: the start report sets the total that the callback holds
 * its byte counts to.
 */
#include "transfer/xmodem_engine.h"

#include <sys/stat.h>

#include <cerrno>

#include "transfer/block_transfer.h"
#include "transfer/io_result.h"
#include "transfer/receive_file.h"
#include "transfer/send_file.h"
#include "transfer/transfer_result.h"

namespace korvane {
namespace {

int64_t SizeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

// The block engine's progress values as the session's reports: the handshake repeats the
// report that stands, a block count reports the bytes moved.
BlockCallback Adaptor(TransferSession& session, const BlockTransfer& transfer) {
  // Both captures are references, so the callback must not outlive the session or the transfer.
  return [&session, &transfer](int16_t value) {
    if (value > 0) {
      FileProgress& now = session.Current();
      now.stage = PAKETO_STAGE_DATA;
      now.bytesDone = transfer.BytesDone();
      // With a known total, a count of 1024 for a file of 1000 bytes is reported as 1000; a total
      // of -1 sets no limit.
      if (now.bytesTotal >= 0 && now.bytesDone > now.bytesTotal) now.bytesDone = now.bytesTotal;
      return session.ReportCurrent();
    }
    return session.ReportWaiting();
  };
}

class XmodemEngine : public ProtocolEngine {
 public:
  explicit XmodemEngine(bool largeBlocks) : largeBlocks_(largeBlocks) {}

  int16_t Send(const std::vector<std::string>& files, TransferSession& session) override {
    // Only the first path is sent, and the list must not be empty.
    const std::string& path = files.front();
    int16_t ioResult = 0;
    std::unique_ptr<BlockTransfer> transfer =
        BlockTransfer::Create(true, session.Port(), path.c_str(), ioResult);
    if (!transfer) return ioResult;
    transfer->SetLargeBlocks(largeBlocks_);
    const int64_t total = SizeOf(path);
    if (!session.Report({PAKETO_STAGE_FILE_START, FileNameOf(path), 1, 0, total}))
      return Code(TransferResult::Stopped);
    int16_t result = SendFile(*transfer, session.Line(), Adaptor(session, *transfer));
    transfer->Finish(result == Code(TransferResult::Success));
    if (result == Code(TransferResult::Success)) {
      FileProgress& now = session.Current();
      now.stage = PAKETO_STAGE_FILE_DONE;
      now.bytesDone = total;
      session.ReportCurrent();
    }
    return result;
  }

  int16_t Receive(DownloadFolder& folder, const std::string& givenName,
                  TransferSession& session) override {
    const ExistingFile handling =
        folder.Existing() == ExistingFile::Resume ? ExistingFile::KeepBoth : folder.Existing();
    std::unique_ptr<IncomingFile> file = folder.Receive(givenName, handling);
    // errno is read right after the failed call, before another call can change it.
    if (!file) return Code(CreateErrorResult(errno));
    std::unique_ptr<BlockTransfer> transfer =
        BlockTransfer::CreateReceiver(session.Port(), std::move(file));
    if (!session.Report({PAKETO_STAGE_FILE_START, transfer->StoredName(), 1, 0, -1}))
      return Code(TransferResult::Stopped);
    int16_t result = ReceiveFile(*transfer, session.Line(), Adaptor(session, *transfer));
    const int16_t finished = transfer->Finish(result == Code(TransferResult::Success));
    // A failure to finish the file replaces Success only; an earlier transfer error stays the
    // result.
    if (result == Code(TransferResult::Success) && finished != 0) result = finished;
    if (result == Code(TransferResult::Success)) {
      FileProgress& now = session.Current();
      now.stage = PAKETO_STAGE_FILE_DONE;
      now.bytesDone = transfer->FinalLength();
      // The total was unknown (-1) until now, so the final length fills both fields.
      now.bytesTotal = now.bytesDone;
      session.ReportCurrent();
    }
    return result;
  }

 private:
  bool largeBlocks_;
};

}  // namespace

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::unique_ptr<ProtocolEngine> MakeXmodemEngine(bool largeBlocks) {
  return std::make_unique<XmodemEngine>(largeBlocks);
}

}  // namespace korvane
