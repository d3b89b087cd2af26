/*
 * Sends and receives batches of files by YMODEM: a block 0 with name, size and time goes ahead of
 * each file, and one without a name ends the batch. The data itself goes through SendFile or
 * ReceiveFile, as with XMODEM. Order matters: block 0 must be acknowledged before the data
 * handshake starts, and Finish runs before a file is reported done. AwaitByte does the waiting
 * around block 0 and at the end of an empty file.
 */
#include "transfer/ymodem_engine.h"

#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "platform/comm.h"
#include "transfer/block_transfer.h"
#include "transfer/control_bytes.h"
#include "transfer/crc.h"
#include "transfer/io_result.h"
#include "transfer/port_io.h"
#include "transfer/protocol_limits.h"
#include "transfer/receive_file.h"
#include "transfer/send_file.h"
#include "transfer/transfer_result.h"
#include "transfer/xmodem_engine.h"
#include "transfer/ymodem_header.h"

namespace korvane {
namespace {

// The receiver's "C" for block 0 goes again after this many polls without an answer (3 s): a
// sender that starts after the first one has not seen it.
constexpr int32_t kHeaderRequestPolls = 6000;
// "C" for block 0 before the receiver gives up, and attempts at block 0 for the sender.
constexpr int32_t kHeaderRequests = 10;
constexpr int32_t kHeaderAttempts = 10;
constexpr int kCancelBytes = 5;

// Sends more CAN than the two in a row that AwaitByte takes for a cancel, so the other side can
// miss some. Returns Stopped whatever the write did; a caller with an error of its own, as in
// Receive, returns that instead.
int16_t Cancel(uint8_t port) {
  std::vector<uint8_t> cans(kCancelBytes, CAN);
  WriteComm(port, cans.data(), static_cast<int16_t>(cans.size()));
  return Code(TransferResult::Stopped);
}

// SOH or STX, 0, 255, the data and its CRC.
std::vector<uint8_t> HeaderFrame(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> frame;
  frame.reserve(data.size() + 5);
  frame.push_back(data.size() > static_cast<size_t>(BlockTransfer::kSmallBlock) ? STX : SOH);
  frame.push_back(0);
  frame.push_back(0xFF);
  frame.insert(frame.end(), data.begin(), data.end());
  // The CRC is taken over the data and these two zero bytes, then written in their place, high
  // byte first. Run over data and CRC together, as ReceiveHeader does, it comes to 0.
  frame.push_back(0);
  frame.push_back(0);
  const uint16_t crc = UpdateCrc(0, frame.data() + 3, data.size() + 2);
  frame[frame.size() - 2] = static_cast<uint8_t>(crc >> 8);
  frame[frame.size() - 1] = static_cast<uint8_t>(crc & 0xFF);
  return frame;
}

// What a file that stat cannot examine keeps: size -1, the session's mark for an unknown total,
// and time 0.
struct FileFacts {
  int64_t size = -1;
  int64_t modified = 0;
};

FileFacts FactsOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {};
  return {static_cast<int64_t>(info.st_size), static_cast<int64_t>(info.st_mtim.tv_sec)};
}

BlockCallback Adaptor(TransferSession& session, const BlockTransfer& transfer) {
  return [&session, &transfer](int16_t value) {
    if (value > 0) {
      FileProgress& now = session.Current();
      now.stage = PAKETO_STAGE_DATA;
      now.bytesDone = transfer.BytesDone();
      if (now.bytesTotal >= 0 && now.bytesDone > now.bytesTotal) now.bytesDone = now.bytesTotal;
      return session.ReportCurrent();
    }
    return session.ReportWaiting();
  };
}

// What came where an answer or a block's start was awaited.
enum class Awaited { Byte, TimedOut, Cancelled, Stopped };

// Waits for a byte of `awaited` within `polls`; two CAN in a row are a cancel.
Awaited AwaitByte(TransferLine& line, ByteSet awaited, int32_t polls, uint8_t& received) {
  // One budget serves the whole loop; a stray byte does not start a new one.
  PollBudget budget(polls);
  bool lastWasCan = false;
  for (;;) {
    uint8_t byte = 0;
    if (ReadBytes(line, &byte, 1, budget) != 1)
      return line.StopRequested() ? Awaited::Stopped : Awaited::TimedOut;
    if (awaited.Contains(byte)) {
      received = byte;
      return Awaited::Byte;
    }
    if (byte == CAN && lastWasCan) return Awaited::Cancelled;
    // Another byte in between clears the mark: CAN, CAN cancels, but CAN, "x", CAN does not, so a
    // single CAN from noise ends nothing.
    lastWasCan = byte == CAN;
  }
}

// For outcomes other than Byte. It is more than a lookup: Stopped also sends the CAN bytes, while
// a remote cancel and a time-out send nothing.
int16_t ResultOf(Awaited a, uint8_t port) {
  switch (a) {
    case Awaited::Cancelled:
      return Code(BatchResult::RemoteCancelled);
    case Awaited::Stopped:
      return Cancel(port);
    default:
      return Code(TransferResult::TimedOut);
  }
}

class YmodemEngine : public ProtocolEngine {
 public:
  int16_t Send(const std::vector<std::string>& files, TransferSession& session) override {
    // Every file must be there before the first byte moves.
    for (const std::string& path : files) {
      int16_t ioResult = 0;
      if (!BlockTransfer::Create(true, session.Port(), path.c_str(), ioResult)) return ioResult;
    }
    session.Report({PAKETO_STAGE_SYNCHRONISING, "", 0, 0, -1});
    uint32_t number = 0;
    for (const std::string& path : files) {
      ++number;
      int16_t ioResult = 0;
      std::unique_ptr<BlockTransfer> transfer =
          BlockTransfer::Create(true, session.Port(), path.c_str(), ioResult);
      if (!transfer) return ioResult;
      transfer->SetLargeBlocks(true);
      const FileFacts facts = FactsOf(path);
      const std::string name = FileNameOf(path);
      if (!session.Report({PAKETO_STAGE_FILE_START, name, number, 0, facts.size}))
        return Cancel(session.Port());
      // Block 0 has to be acknowledged first, since SendFile then waits for another start request
      // from the receiver.
      const int16_t header =
          SendHeader(session, BuildYmodemHeader({name, facts.size, facts.modified}));
      if (header != 0) return header;
      const int16_t result = SendFile(*transfer, session.Line(), Adaptor(session, *transfer));
      transfer->Finish(result == Code(TransferResult::Success));
      if (result != Code(TransferResult::Success)) return result;
      FileProgress& now = session.Current();
      now.stage = PAKETO_STAGE_FILE_DONE;
      now.bytesDone = facts.size;
      if (!session.ReportCurrent()) return Cancel(session.Port());
    }
    // A header without a name closes the batch, and its acknowledgement decides the result of the
    // whole send.
    return SendHeader(session, BuildYmodemHeader({}));
  }

  int16_t Receive(DownloadFolder& folder, const std::string&, TransferSession& session) override {
    const ExistingFile handling =
        folder.Existing() == ExistingFile::Resume ? ExistingFile::KeepBoth : folder.Existing();
    // Until the first file starts, the waits in ReceiveHeader repeat this report; later they
    // repeat the finished file's, with its stage turned to synchronising.
    session.Report({PAKETO_STAGE_SYNCHRONISING, "", 0, 0, -1});
    for (uint32_t number = 1;; ++number) {
      YmodemHeader header;
      const int16_t got = ReceiveHeader(session, header);
      if (got != 0) return got;
      if (header.name.empty()) return Code(TransferResult::Success);
      std::unique_ptr<IncomingFile> file = folder.Receive(header.name, handling);
      if (!file) {
        // errno is turned into the result before Cancel writes to the port, which could change it.
        const int16_t error = Code(CreateErrorResult(errno));
        Cancel(session.Port());
        return error;
      }
      // This must come before the move below, after which the transfer owns the file and this
      // pointer is null.
      file->SetModified(header.modified);
      std::unique_ptr<BlockTransfer> transfer =
          BlockTransfer::CreateReceiver(session.Port(), std::move(file), header.size);
      if (!session.Report(
              {PAKETO_STAGE_FILE_START, transfer->StoredName(), number, 0, header.size}))
        return Cancel(session.Port());
      int16_t result = Code(TransferResult::Success);
      // Only a size of exactly 0 takes the short path; any other, a negative one included, goes
      // through ReceiveFile.
      if (header.size != 0) {
        result = ReceiveFile(*transfer, session.Line(), Adaptor(session, *transfer));
      } else if (!WriteByte(session.Port(), CRC_START) || !AwaitEndOfEmptyFile(session.Line())) {
        result = Code(TransferResult::TimedOut);
      }
      const int16_t finished = transfer->Finish(result == Code(TransferResult::Success));
      if (result == Code(TransferResult::Success) && finished != 0) result = finished;
      if (result != Code(TransferResult::Success)) return result;
      FileProgress& now = session.Current();
      now.stage = PAKETO_STAGE_FILE_DONE;
      now.bytesDone = transfer->FinalLength();
      now.bytesTotal = now.bytesDone;
      if (!session.ReportCurrent()) return Cancel(session.Port());
    }
  }

 private:
  // Waits for the receiver's "C", sends block 0 and waits for its ACK; a NAK or another "C"
  // asks for it again.
  static int16_t SendHeader(TransferSession& session, const std::vector<uint8_t>& data) {
    TransferLine& line = session.Line();
    const std::vector<uint8_t> frame = HeaderFrame(data);
    uint8_t byte = 0;
    for (int32_t waits = kHandshakeWaits;; --waits) {
      // Which byte came makes no difference: NAK starts block 0 just as "C" does, and the frame
      // carries a CRC either way.
      const Awaited a = AwaitByte(line, {CRC_START, NAK}, kReadPatience, byte);
      if (a == Awaited::Byte) break;
      if (a != Awaited::TimedOut || waits <= 1) return ResultOf(a, line.Port());
      if (!session.ReportWaiting()) return Cancel(line.Port());
    }
    for (int32_t attempts = kHeaderAttempts; attempts > 0; --attempts) {
      if (WriteComm(line.Port(), frame.data(), static_cast<int16_t>(frame.size())) !=
          static_cast<int16_t>(frame.size()))
        return Code(TransferResult::TimedOut);
      const Awaited a = AwaitByte(line, {ACK, NAK, CRC_START}, kReadPatience, byte);
      if (a == Awaited::Byte && byte == ACK) return 0;
      // NAK, another "C" and silence lead to the next attempt; a cancel or a stop leaves at once.
      if (a != Awaited::Byte && a != Awaited::TimedOut) return ResultOf(a, line.Port());
    }
    return Code(TransferResult::BlockNotAcknowledged);
  }

  // Asks for block 0 with "C" and takes it; a damaged one gets a NAK.
  static int16_t ReceiveHeader(TransferSession& session, YmodemHeader& header) {
    TransferLine& line = session.Line();
    std::vector<uint8_t> body(BlockTransfer::kBufferCapacity);
    bool ask = true;
    // Each "C" and each NAK costs one of the 10 requests. Silence uses ten "C"; if every block 0
    // comes damaged, one "C" and nine NAK use them up.
    for (int32_t requests = kHeaderRequests; requests > 0;) {
      if (ask) {
        if (!WriteByte(line.Port(), CRC_START)) return Code(TransferResult::TimedOut);
        --requests;
      }
      uint8_t start = 0;
      const Awaited a = AwaitByte(line, {SOH, STX}, kHeaderRequestPolls, start);
      if (a == Awaited::TimedOut) {
        ask = true;
        if (!session.ReportWaiting()) return Cancel(line.Port());
        continue;
      }
      if (a != Awaited::Byte) return ResultOf(a, line.Port());
      // The start byte is already read; the 4 are the block number, its complement and the two CRC
      // bytes.
      const auto size = static_cast<int16_t>(
          (start == STX ? BlockTransfer::kLargeBlock : BlockTransfer::kSmallBlock) + 4);
      // The length is checked first, so a short read never has leftover bytes in body judged as a
      // block.
      if (ReadBytes(line, body.data(), size) == size && body[0] == 0 && body[1] == 0xFF &&
          UpdateCrc(0, body.data() + 2, static_cast<size_t>(size - 2)) == 0) {
        const std::optional<YmodemHeader> parsed =
            ParseYmodemHeader(body.data() + 2, static_cast<size_t>(size - 4));
        if (parsed) {
          // Only a block 0 that also parses gets here; an intact one that does not parse is
          // answered with NAK like a damaged one.
          if (!WriteByte(line.Port(), ACK)) return Code(TransferResult::TimedOut);
          header = *parsed;
          return 0;
        }
      }
      if (line.StopRequested()) return Cancel(line.Port());
      // A damaged block 0 is asked for again; the "C" that follows a NAK is not needed.
      if (!WriteByte(line.Port(), NAK)) return Code(TransferResult::TimedOut);
      ask = false;
      --requests;
    }
    return Code(TransferResult::TimedOut);
  }

  // An empty file has no blocks: its sender answers the "C" with EOT at once, which gets the
  // same NAK and ACK as the EOT after data.
  static bool AwaitEndOfEmptyFile(TransferLine& line) {
    uint8_t byte = 0;
    for (int eots = 0; eots < 2;) {
      if (AwaitByte(line, {EOT}, kReadPatience, byte) != Awaited::Byte) return false;
      // Counted before the answer is chosen: the first EOT makes it 1 and gets NAK, the second
      // makes it 2, gets ACK and ends the loop.
      ++eots;
      if (!WriteByte(line.Port(), eots == 1 ? NAK : ACK)) return false;
    }
    return true;
  }
};

}  // namespace

std::unique_ptr<ProtocolEngine> MakeYmodemEngine() {
  return std::make_unique<YmodemEngine>();
}

}  // namespace korvane
