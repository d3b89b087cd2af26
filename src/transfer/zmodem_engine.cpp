/*
 * Runs a ZMODEM batch for a session by building a link on its line and a sender or receiver on
 * that link. Sending first checks the whole list of files, so a bad entry is refused before the
 * link exists. When Run returns, its outcome and the errno kept by the sender or receiver go
 * through ResultCode to become the caller's code. The link, the sender and the receiver are locals
 * that live for one call.
 */
#include "transfer/zmodem_engine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <optional>

#include "platform/posix_io.h"
#include "transfer/io_result.h"
#include "transfer/transfer_result.h"
#include "transfer/zmodem_link.h"
#include "transfer/zmodem_receiver.h"
#include "transfer/zmodem_sender.h"

namespace korvane {
namespace {

using zmodem::ZmodemOptions;

// The length of the file at `path`, when it opens as a regular file for reading.
std::optional<int64_t> ReadableLength(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path names a FIFO; the fstat
  // check then turns such a file down.
  const int fd =
      RetryOnInterrupt([&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); });
  if (fd < 0) return std::nullopt;
  struct stat st;
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  if (!regular) return std::nullopt;
  return static_cast<int64_t>(st.st_size);
}

// The returned function holds a reference to the session, so the session must outlive the sender
// or receiver it is given to. What Report returns is passed on unchanged.
zmodem::ZmodemProgressFn Reporter(TransferSession& session) {
  return [&session](const FileProgress& progress) { return session.Report(progress); };
}

class ZmodemEngine final : public ProtocolEngine {
 public:
  int16_t Send(const std::vector<std::string>& files, TransferSession& session) override {
    // All files are checked before the first is sent, so an unreadable third file fails the call
    // without the first two having gone out.
    for (const std::string& path : files) {
      const auto length = ReadableLength(path);
      if (!length) return Code(IoResult::FileNotOpen);
      // Positions on the wire have 32 bits.
      if (*length > int64_t{UINT32_MAX}) return Code(BatchResult::InvalidRequest);
    }
    zmodem::ZmodemLink link(session.Line(), options_.timeout);
    zmodem::ZmodemSender sender(link, options_, Reporter(session));
    const zmodem::ZmodemOutcome outcome = sender.Run(files);
    return zmodem::ResultCode(outcome, sender.FileErrno(), true);
  }

  int16_t Receive(DownloadFolder& folder, const std::string&, TransferSession& session) override {
    zmodem::ZmodemLink link(session.Line(), options_.timeout);
    zmodem::ZmodemReceiver receiver(link, folder, options_, Reporter(session));
    const zmodem::ZmodemOutcome outcome = receiver.Run();
    return zmodem::ResultCode(outcome, receiver.FileErrno(), false);
  }

 private:
  ZmodemOptions options_;
};

}  // namespace

std::unique_ptr<ProtocolEngine> MakeZmodemEngine() {
  return std::make_unique<ZmodemEngine>();
}

namespace zmodem {

// Several outcomes share a code: a failed port is reported as a timeout, and an incomplete batch
// as a protocol error.
int16_t ResultCode(ZmodemOutcome outcome, int fileErrno, bool sending) {
  switch (outcome) {
    case ZmodemOutcome::Success:
      return Code(TransferResult::Success);
    case ZmodemOutcome::TimedOut:
    case ZmodemOutcome::PortFailed:
      return Code(TransferResult::TimedOut);
    case ZmodemOutcome::TooManyErrors:
    case ZmodemOutcome::Incomplete:
      return Code(BatchResult::ProtocolError);
    case ZmodemOutcome::Stopped:
      return Code(TransferResult::Stopped);
    case ZmodemOutcome::CancelledByPeer:
      return Code(BatchResult::RemoteCancelled);
    case ZmodemOutcome::FileError:
      // When sending, the errno makes no difference; the choice below between create and write
      // errors is for receiving.
      if (sending) return Code(IoResult::DiskReadError);
      // A file that could not be made gives the create error; one that could not be written
      // or finished, the write error.
      return fileErrno == ENOSPC || fileErrno == EIO || fileErrno == 0
                 ? Code(IoResult::DiskWriteError)
                 : Code(CreateErrorResult(fileErrno));
  }
  // Reached only with a value that matches none of the cases above.
  return Code(BatchResult::ProtocolError);
}

}  // namespace zmodem
}  // namespace korvane
