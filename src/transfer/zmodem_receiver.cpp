/*
 * Runs the receiving end of a session as two nested event loops. Run handles what comes between
 * files and hands each ZFILE to ReceiveOffer, which parses the offer, lets Handling choose what to
 * do with an existing file, and passes the opened file to ReceiveData. That loop owns the stream
 * until the file ends, then returns Step::Continue to go back to Run or Step::End with the outcome
 * set. Both loops count silences and errors separately and give up when a count passes its limit
 * in the options.
 */
#include "transfer/zmodem_receiver.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>
#include <vector>

#include "platform/posix_io.h"

namespace korvane::zmodem {
namespace {

using Kind = FrameEvent::Kind;

// The wait for the "OO" after the closing ZFIN; a sender may leave without it.
constexpr std::chrono::milliseconds kOverAndOutWait{500};
// The bytes looked at for it at most.
constexpr size_t kOverAndOutScan = 16;
constexpr int64_t kCrcChunk = 65536;
// The received data written to the file at once.
constexpr size_t kWriteBatch = 65536;

}  // namespace

ZmodemReceiver::ZmodemReceiver(ZmodemLink& link, DownloadFolder& folder, ZmodemOptions options,
                               ZmodemProgressFn progress)
    : link_(link), folder_(folder), options_(options), progress_(std::move(progress)) {}

void ZmodemReceiver::SendInit() {
  // The two fixed flags tell the sender that data and replies may cross and that the disk can be
  // written while data arrives. The others follow the options.
  uint8_t flags = CANFDX | CANOVIO;
  if (options_.crc32) flags |= CANFC32;
  if (options_.escapeControls) flags |= ESCCTL;
  // Buffer size 0: the receiver takes a whole stream.
  link_.WriteHexHeader(Header::Flags(FrameType::ZRINIT, flags));
}

void ZmodemReceiver::SendPosition(FrameType type, uint64_t position) {
  link_.WriteHexHeader(Header::Position(type, static_cast<uint32_t>(position)));
}

// Sends the cancel sequence unless the other side has cancelled already or the port is gone, and
// hands the outcome back so that callers can return it directly.
ZmodemOutcome ZmodemReceiver::Fail(ZmodemOutcome outcome) {
  if (outcome != ZmodemOutcome::CancelledByPeer && outcome != ZmodemOutcome::PortFailed)
    link_.SendCancel();
  return outcome;
}

void ZmodemReceiver::EndSession() {
  link_.WriteHexHeader(Header::Position(FrameType::ZFIN, 0));
  // The sender's "OO" may come after the end of its ZFIN header (CR, LF) that the header's
  // decoding leaves: read up to the two O, so that the terminal does not show them.
  const auto deadline = std::chrono::steady_clock::now() + kOverAndOutWait;
  int os = 0;
  // For CR, LF, O, O the count goes 0, 0, 1, 2 and the loop ends after four bytes. Any other byte
  // sets it back to 0, as the two must be adjacent. All reads share the one deadline.
  for (size_t n = 0; os < 2 && n < kOverAndOutScan; ++n) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    const std::vector<uint8_t> got = link_.Drain(1, left);
    if (got.empty()) break;
    os = got[0] == 'O' ? os + 1 : 0;
  }
}

ZmodemOutcome ZmodemReceiver::Run() {
  SendInit();
  int silences = 0;
  int errors = 0;
  for (;;) {
    const auto event = link_.Next(options_.timeout);
    if (!event) {
      if (link_.Stopped()) return Fail(ZmodemOutcome::Stopped);
      if (link_.PortFailed()) return ZmodemOutcome::PortFailed;
      // Counts time-outs in a row, as any event sets it back to 0. With retries at 3, the fourth
      // one ends the session.
      if (++silences > options_.retries) return Fail(ZmodemOutcome::TimedOut);
      // Drops a half-received frame, so that the answer to the repeated ZRINIT is read from a
      // fresh header.
      link_.Decoder().HuntHeader();
      SendInit();
      continue;
    }
    silences = 0;
    switch (event->kind) {
      case Kind::Cancel:
        return ZmodemOutcome::CancelledByPeer;
      case Kind::BadHeader:
      case Kind::BadSubpacket:
        // Good events in between do not clear this count. It starts again once an offer has been
        // dealt with.
        if (++errors > options_.errorLimit) return Fail(ZmodemOutcome::TooManyErrors);
        link_.WriteHexHeader(Header::Position(FrameType::ZNAK, 0));
        continue;
      case Kind::Subpacket:
        continue;
      case Kind::Header:
        break;
    }
    switch (event->header.type) {
      case FrameType::ZRQINIT:
        SendInit();
        break;
      case FrameType::ZSINIT: {
        // The subpacket's contents are not used, but it has to be read and acknowledged before the
        // sender goes on.
        const auto data = link_.Next(options_.timeout);
        if (data && data->kind == Kind::Subpacket)
          link_.WriteHexHeader(Header::Position(FrameType::ZACK, 1));
        else
          link_.WriteHexHeader(Header::Position(FrameType::ZNAK, 0));
        break;
      }
      case FrameType::ZFILE: {
        ZmodemOutcome outcome = ZmodemOutcome::Success;
        // The outcome means something only with Step::End. After Continue the sender may offer
        // another file.
        if (ReceiveOffer(event->header.F0(), outcome) == Step::End) return outcome;
        errors = 0;
        break;
      }
      case FrameType::ZFIN:
        EndSession();
        return ZmodemOutcome::Success;
      case FrameType::ZCOMMAND:
        // Commands from the remote are never run.
        link_.Decoder().HuntHeader();
        link_.WriteHexHeader(Header::Position(FrameType::ZCOMPL, 1));
        break;
      default:
        // A ZEOF or ZDATA of a file already ended: the sender missed the ZRINIT after it.
        SendInit();
        break;
    }
  }
}

ZmodemReceiver::Step ZmodemReceiver::ReceiveOffer(uint8_t conversion, ZmodemOutcome& outcome) {
  const auto data = link_.Next(options_.timeout);
  // A stop or a port error also ends up here. The ZNAK is then not written, and Run's next wait
  // finds the cause and ends the session.
  if (!data || data->kind != Kind::Subpacket) {
    if (data && data->kind == Kind::Cancel) {
      outcome = ZmodemOutcome::CancelledByPeer;
      return Step::End;
    }
    link_.WriteHexHeader(Header::Position(FrameType::ZNAK, 0));
    return Step::Continue;
  }
  // Parsed before Handling, which may read more frames through SameStart and so change what Data()
  // refers to.
  const auto info = ParseFileInfo(link_.Data().data(), link_.Data().size());
  if (!info) {
    // ZSKIP refuses just this file, so the sender can go on to its next one.
    link_.WriteHexHeader(Header::Position(FrameType::ZSKIP, 0));
    return Step::Continue;
  }
  const auto handling = Handling(*info, conversion == ZCRESUM);
  if (!handling) {
    link_.WriteHexHeader(Header::Position(FrameType::ZSKIP, 0));
    return Step::Continue;
  }
  auto file = folder_.Receive(info->name, *handling);
  if (!file) {
    // Read before Fail, whose port writes may change errno.
    fileErrno_ = errno;
    outcome = Fail(ZmodemOutcome::FileError);
    return Step::End;
  }
  if (info->modified) file->SetModified(*info->modified);
  // The file number counts completed files, so after two of them this one is number 3, whatever
  // was skipped. A size of -1 means the sender gave none.
  FileProgress progress{PAKETO_STAGE_FILE_START, file->Name(),
                        static_cast<uint32_t>(received_.size() + 1), file->ResumedFrom(),
                        info->size ? static_cast<int64_t>(*info->size) : -1};
  if (progress_ && !progress_(progress)) {
    file->Finish(false);
    outcome = Fail(ZmodemOutcome::Stopped);
    return Step::End;
  }
  return ReceiveData(*file, progress, outcome);
}

std::optional<ExistingFile> ZmodemReceiver::Handling(const FileInfo& info, bool senderAsksResume) {
  const ExistingFile setting = folder_.Existing();
  if (setting != ExistingFile::Resume) return setting;
  const auto existing = folder_.Find(info.name);
  if (!existing) return ExistingFile::Resume;
  // Without a size there is no telling whether the file there is complete or a shorter start of
  // the offer.
  if (!info.size) return ExistingFile::KeepBoth;
  const auto size = static_cast<int64_t>(*info.size);
  const bool sameDate = info.modified && *info.modified == existing->modified;
  if (sameDate && existing->length == size) return std::nullopt;
  // SameStart comes last because it reads the whole existing file and waits for an answer from the
  // sender. With 400 bytes there and 1000 offered, a matching date or a resume request settles it
  // without that. A file of 1000 bytes or more that was not skipped above is kept beside the new
  // one.
  if (existing->length < size &&
      (sameDate || senderAsksResume || SameStart(info.name, existing->length)))
    return ExistingFile::Resume;
  return ExistingFile::KeepBoth;
}

bool ZmodemReceiver::SameStart(const std::string& name, int64_t length) {
  // An empty file has no bytes that could show it belongs to the offer.
  if (length <= 0) return false;
  const int fd = folder_.OpenExistingForReading(name);
  if (fd < 0) return false;
  uint32_t crc = 0;
  std::vector<uint8_t> chunk(kCrcChunk);
  int64_t done = 0;
  while (done < length) {
    // A file of 150000 bytes is read as 65536, 65536 and 18928. Short reads are fine, as the next
    // one starts at done.
    const auto want = static_cast<size_t>(std::min<int64_t>(length - done, kCrcChunk));
    const ssize_t n =
        RetryOnInterrupt([&] { return ::pread(fd, chunk.data(), want, static_cast<off_t>(done)); });
    // An error or an early end leaves done short of length, which makes the result false below.
    if (n <= 0) break;
    crc = Crc32(crc, chunk.data(), static_cast<size_t>(n));
    done += n;
  }
  ::close(fd);
  // A header carries 32 bits of position, so a longer start cannot be asked about.
  if (done != length || length > int64_t{UINT32_MAX}) return false;
  // The sender answers with the CRC-32 of its first `length` bytes.
  SendPosition(FrameType::ZCRC, static_cast<uint64_t>(length));
  // Other frames may still arrive ahead of the answer. They are passed over, up to a limit, so
  // that a sender that does not answer ZCRC cannot hold the loop forever.
  for (int answers = 0; answers <= options_.retries; ++answers) {
    const auto event = link_.Next(options_.timeout);
    if (!event) return false;
    // The CRC comes in the same four header bytes that hold a position in other frames.
    if (event->kind == Kind::Header && event->header.type == FrameType::ZCRC)
      return event->header.Position() == crc;
    if (event->kind == Kind::Cancel) return false;
  }
  return false;
}

ZmodemReceiver::Step ZmodemReceiver::ReceiveData(IncomingFile& file, FileProgress& progress,
                                                 ZmodemOutcome& outcome) {
  // Subpackets are written in batches: one write per subpacket would cost a system call per
  // kilobyte. What is batched is written before the file ends, however it ends.
  std::vector<uint8_t> pending;
  // The batch goes out once it holds at least this much: with subpackets of 1024 bytes, 64 of them
  // make one write.
  pending.reserve(kWriteBatch);
  // An empty batch counts as written. The batch is cleared even after a failed write, so the same
  // bytes are not written twice.
  const auto flush = [&] {
    const bool written = pending.empty() || file.Write(pending.data(), pending.size());
    pending.clear();
    return written;
  };
  // Common way out for failures. The batched bytes are written first so that the file holds as
  // much good data as possible. That write's result is ignored, as the outcome is a failure
  // already.
  const auto end = [&](ZmodemOutcome o) {
    flush();
    file.Finish(false);
    outcome = o == ZmodemOutcome::CancelledByPeer || o == ZmodemOutcome::PortFailed ? o : Fail(o);
    return Step::End;
  };
  // The offset of the next byte expected. It includes batched bytes, so it can be ahead of what
  // the file holds.
  auto position = static_cast<uint64_t>(file.ResumedFrom());
  progress.stage = PAKETO_STAGE_DATA;
  SendPosition(FrameType::ZRPOS, position);
  bool inData = false;        // subpackets of a ZDATA at `position` are coming
  bool askedRestart = false;  // a ZRPOS went out after damage; waiting for its ZDATA
  int silences = 0;
  int errors = 0;
  // Returns false when there were too many errors. Data already on its way may bring several
  // damaged frames after one fault. Each counts as an error, but only the first sends a ZRPOS, or
  // the sender would start over once for each.
  const auto restart = [&] {
    inData = false;
    link_.Decoder().HuntHeader();
    if (++errors > options_.errorLimit) return false;
    if (!askedRestart) SendPosition(FrameType::ZRPOS, position);
    askedRestart = true;
    return true;
  };
  for (;;) {
    const auto event = link_.Next(options_.timeout);
    if (!event) {
      if (link_.Stopped()) return end(ZmodemOutcome::Stopped);
      if (link_.PortFailed()) return end(ZmodemOutcome::PortFailed);
      if (++silences > options_.retries) return end(ZmodemOutcome::TimedOut);
      // Ask again: the ZRPOS, or the data after it, may have been lost.
      askedRestart = false;
      if (!restart()) return end(ZmodemOutcome::TooManyErrors);
      continue;
    }
    silences = 0;
    switch (event->kind) {
      case Kind::Cancel:
        return end(ZmodemOutcome::CancelledByPeer);
      case Kind::BadHeader:
      case Kind::BadSubpacket:
        if (!restart()) return end(ZmodemOutcome::TooManyErrors);
        continue;
      case Kind::Subpacket: {
        // After damage the stream no longer continues at position, so data is dropped until a
        // ZDATA header matches it.
        if (!inData) continue;
        const std::vector<uint8_t>& data = link_.Data();
        pending.insert(pending.end(), data.begin(), data.end());
        if (pending.size() >= kWriteBatch && !flush()) {
          fileErrno_ = file.Error();
          return end(ZmodemOutcome::FileError);
        }
        position += data.size();
        // One good subpacket clears the count, so the limit applies to damage without any progress
        // in between.
        errors = 0;
        // The position acknowledged covers this subpacket, though its bytes may still be waiting
        // in the batch.
        if (event->end == SubpacketEnd::ZCRCQ || event->end == SubpacketEnd::ZCRCW)
          SendPosition(FrameType::ZACK, position);
        // These two endings close the frame, so more data needs a new ZDATA header. After the
        // others the next subpacket follows directly.
        if (event->end == SubpacketEnd::ZCRCE || event->end == SubpacketEnd::ZCRCW) inData = false;
        progress.bytesDone = static_cast<int64_t>(position);
        if (progress_ && !progress_(progress)) return end(ZmodemOutcome::Stopped);
        continue;
      }
      case Kind::Header:
        break;
    }
    const Header& header = event->header;
    switch (header.type) {
      case FrameType::ZDATA:
        // With position at 3072, a ZDATA for 3072 opens the data. One for 2048 would write bytes
        // twice and one for 4096 would leave a gap, so either leads to a restart.
        if (header.Position() == position) {
          inData = true;
          askedRestart = false;
        } else {
          // The sender has started a frame at the wrong place, so waiting for an earlier ZRPOS to
          // work is no use. Clearing the flag lets restart send a new one.
          askedRestart = false;
          if (!restart()) return end(ZmodemOutcome::TooManyErrors);
        }
        break;
      case FrameType::ZEOF:
        // A different position means that data was lost or is still to be sent again, so the file
        // must not be ended here.
        if (header.Position() != position) {
          // A ZEOF sent before the sender saw the ZRPOS: that one is on its way.
          if (!askedRestart && !restart()) return end(ZmodemOutcome::TooManyErrors);
          break;
        }
        // The tail of the file is usually smaller than a batch and is still in memory, so it must
        // go out before Finish.
        if (!flush()) {
          fileErrno_ = file.Error();
          return end(ZmodemOutcome::FileError);
        }
        if (const int error = file.Finish(true); error != 0) {
          fileErrno_ = error;
          outcome = Fail(ZmodemOutcome::FileError);
          return Step::End;
        }
        // The name is asked for after Finish, as progress still holds the one from the start of
        // the file.
        received_.push_back(file.Name());
        // Tells the sender that the file is done and the next offer may come.
        SendInit();
        progress.stage = PAKETO_STAGE_FILE_DONE;
        progress.fileName = file.Name();
        // The callback's answer is not used here, as the file is already complete.
        if (progress_) progress_(progress);
        return Step::Continue;
      case FrameType::ZFILE:
        // The sender missed the ZRPOS and offers the file again.
        link_.Decoder().HuntHeader();
        SendPosition(FrameType::ZRPOS, position);
        break;
      case FrameType::ZFIN:
        // The sender closes the session without having ended the file. The closing exchange still
        // takes place, but the outcome is Incomplete.
        flush();
        file.Finish(false);
        EndSession();
        outcome = ZmodemOutcome::Incomplete;
        return Step::End;
      // The sender has begun a new session, so the current file is ended as incomplete and Run
      // waits for a new offer.
      case FrameType::ZRQINIT:
        flush();
        file.Finish(false);
        SendInit();
        return Step::Continue;
      default:
        break;
    }
  }
}

}  // namespace korvane::zmodem
