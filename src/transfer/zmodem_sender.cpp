/*
 * Sends a list of files to a ZMODEM receiver over a link owned by the caller. Run calls
 * AwaitReceiver, whose ZRINIT settles the CRC kind, the escaping and the receiver's buffer size
 * for the frames that follow; SendOne then offers each file, and a ZRPOS hands its open descriptor
 * to Stream. One file's result comes back as a FileEnd, and the shared outcome is filled in when
 * that is Failed, which ends the session. Binary frames are built in out_, which is cleared before
 * each use.
 */
#include "transfer/zmodem_sender.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/posix_io.h"
#include "transfer/zmodem_file_info.h"

namespace korvane::zmodem {
namespace {

using Kind = FrameEvent::Kind;

// The session's closing ZFIN is sent at most this many times.
constexpr int kFinAttempts = 3;
constexpr uint8_t kStartCommand[] = {'r', 'z', '\r'};
constexpr uint8_t kOverAndOut[] = {'O', 'O'};
constexpr size_t kCrcChunk = 65536;

std::string LastComponent(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

ZmodemSender::ZmodemSender(ZmodemLink& link, ZmodemOptions options, ZmodemProgressFn progress)
    : link_(link),
      options_(options),
      progress_(std::move(progress)),
      escaper_(options.escapeControls) {}

// Tells the receiver to give up, except where it has cancelled by itself or the port can carry
// nothing more, and passes the outcome through for the caller to assign.
ZmodemOutcome ZmodemSender::Fail(ZmodemOutcome outcome) {
  if (outcome != ZmodemOutcome::CancelledByPeer && outcome != ZmodemOutcome::PortFailed)
    link_.SendCancel();
  return outcome;
}

bool ZmodemSender::WriteBinaryHeader(const Header& header) {
  out_.clear();
  AppendBinaryHeader(out_, header, crc32_, escaper_);
  return link_.Write(out_);
}

// Sets outcome only when it returns false. Other frames do not reset the count of silences: with
// 10 retries the eleventh silence gives up, after ZRQINIT has gone out eleven times.
bool ZmodemSender::AwaitReceiver(ZmodemOutcome& outcome) {
  const Header request = Header::Position(FrameType::ZRQINIT, 0);
  link_.Write(kStartCommand, sizeof kStartCommand);
  link_.WriteHexHeader(request);
  for (int silences = 0;;) {
    const auto event = link_.Next(options_.timeout);
    if (!event) {
      if (link_.Stopped())
        outcome = Fail(ZmodemOutcome::Stopped);
      else if (link_.PortFailed())
        outcome = ZmodemOutcome::PortFailed;
      else if (++silences > options_.retries)
        outcome = Fail(ZmodemOutcome::TimedOut);
      else {
        link_.WriteHexHeader(request);
        continue;
      }
      return false;
    }
    if (event->kind == Kind::Cancel) {
      outcome = ZmodemOutcome::CancelledByPeer;
      return false;
    }
    if (event->kind != Kind::Header) continue;
    const Header& header = event->header;
    if (header.type == FrameType::ZCHALLENGE) {
      link_.WriteHexHeader({FrameType::ZACK, header.bytes});
    } else if (header.type == FrameType::ZRINIT) {
      // CRC-32 needs both sides to want it, while control bytes are escaped as soon as either side
      // asks.
      crc32_ = options_.crc32 && (header.F0() & CANFC32) != 0;
      escaper_.SetEscapeControls(options_.escapeControls || (header.F0() & ESCCTL) != 0);
      // The buffer size stands low byte first: 0x00, 0x04 is 1024.
      receiverBuffer_ = uint32_t{header.bytes[0]} | uint32_t{header.bytes[1]} << 8;
      return true;
    }
  }
}

ZmodemOutcome ZmodemSender::Run(const std::vector<std::string>& paths) {
  ZmodemOutcome outcome = ZmodemOutcome::Success;
  if (!AwaitReceiver(outcome)) return outcome;
  std::vector<uint64_t> sizes;
  uint64_t bytesLeft = 0;
  // Summed up before the first offer, because each offer names the bytes still to come. A path
  // that stat cannot reach counts as 0 but keeps its place, so sizes stays parallel to paths: 100,
  // 0 and 50 announce 150, 50 and 50 bytes left.
  for (const std::string& path : paths) {
    struct stat st;
    sizes.push_back(::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0);
    bytesLeft += sizes.back();
  }
  bool unreadable = false;
  for (size_t i = 0; i < paths.size(); ++i) {
    const auto left = static_cast<uint32_t>(paths.size() - i);
    switch (SendOne(paths[i], static_cast<uint32_t>(i + 1), left, bytesLeft, outcome)) {
      case FileEnd::Sent:
        ++sent_;
        break;
      case FileEnd::Skipped:
        ++skipped_;
        break;
      case FileEnd::Unreadable:
        // The other files are still sent; the flag turns the final result into FileError.
        unreadable = true;
        break;
      case FileEnd::Failed:
        return outcome;
    }
    bytesLeft -= std::min(bytesLeft, sizes[i]);
  }
  for (int attempt = 0; attempt < kFinAttempts; ++attempt) {
    link_.WriteHexHeader(Header::Position(FrameType::ZFIN, 0));
    std::optional<FrameEvent> event;
    // Frames other than ZFIN and a cancel are read past, for late answers to the last file may
    // still arrive; ZFIN is repeated only when Next returns nothing.
    while ((event = link_.Next(options_.timeout))) {
      if (event->kind == Kind::Cancel) return ZmodemOutcome::CancelledByPeer;
      if (event->kind == Kind::Header && event->header.type == FrameType::ZFIN) {
        link_.Write(kOverAndOut, sizeof kOverAndOut);
        return unreadable ? ZmodemOutcome::FileError : ZmodemOutcome::Success;
      }
    }
    if (link_.Stopped() || link_.PortFailed()) break;
  }
  // Every file went; only the farewell was not answered.
  return unreadable ? ZmodemOutcome::FileError : ZmodemOutcome::Success;
}

// Opens and offers one file, then waits until the receiver asks for data or skips it. number
// counts from 1, filesLeft includes this file, and outcome is set only together with Failed.
ZmodemSender::FileEnd ZmodemSender::SendOne(const std::string& path, uint32_t number,
                                            uint32_t filesLeft, uint64_t bytesLeft,
                                            ZmodemOutcome& outcome) {
  // O_NONBLOCK keeps open from hanging on a FIFO without a writer; the S_ISREG check then turns
  // such a path away.
  const int fd =
      RetryOnInterrupt([&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); });
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // errno is saved before close can overwrite it; a failed fstat or a path that is no regular
    // file is reported as EINVAL.
    fileErrno_ = fd < 0 ? errno : EINVAL;
    if (fd >= 0) ::close(fd);
    return FileEnd::Unreadable;
  }
  // Closes the descriptor on each return below, also after Stream, which only borrows it.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  FileInfo info;
  info.name = LastComponent(path);
  info.size = static_cast<uint64_t>(st.st_size);
  info.modified = st.st_mtim.tv_sec;
  info.mode = st.st_mode;
  info.filesLeft = filesLeft;
  info.bytesLeft = bytesLeft;
  const std::vector<uint8_t> offerData = FormatFileInfo(info);
  FileProgress progress{PAKETO_STAGE_FILE_START, info.name, number, 0,
                        static_cast<int64_t>(st.st_size)};
  if (progress_ && !progress_(progress)) {
    outcome = Fail(ZmodemOutcome::Stopped);
    return FileEnd::Failed;
  }
  const Header offer = Header::Flags(FrameType::ZFILE, options_.askResume ? ZCRESUM : ZCBIN);
  // Header and file data go out in one write, and the closing ZCRCW asks the receiver to answer
  // before more is sent.
  const auto sendOffer = [&] {
    out_.clear();
    AppendBinaryHeader(out_, offer, crc32_, escaper_);
    AppendSubpacket(out_, offerData.data(), offerData.size(), SubpacketEnd::ZCRCW, crc32_,
                    escaper_);
    return link_.Write(out_);
  };
  sendOffer();
  bool initAfterOffer = false;
  for (int silences = 0;;) {
    const auto event = link_.Next(options_.timeout);
    if (!event) {
      if (link_.Stopped())
        outcome = Fail(ZmodemOutcome::Stopped);
      else if (link_.PortFailed())
        outcome = ZmodemOutcome::PortFailed;
      else if (++silences > options_.retries)
        outcome = Fail(ZmodemOutcome::TimedOut);
      else {
        sendOffer();
        continue;
      }
      return FileEnd::Failed;
    }
    if (event->kind == Kind::Cancel) {
      outcome = ZmodemOutcome::CancelledByPeer;
      return FileEnd::Failed;
    }
    if (event->kind != Kind::Header) continue;
    const Header& header = event->header;
    switch (header.type) {
      // A position past the end is held to the file's size: 5000 for a file of 4000 bytes leads
      // Stream straight to ZEOF.
      case FrameType::ZRPOS:
        return Stream(fd, progress, *info.size, std::min<uint64_t>(header.Position(), *info.size),
                      outcome);
      case FrameType::ZSKIP:
        return FileEnd::Skipped;
      case FrameType::ZRINIT:
        // A receiver may have sent ZRINIT twice before it saw the offer: once as it started
        // and once for the ZRQINIT. Offering again at the first would make it see two offers
        // and answer the second in the middle of the data.
        if (!initAfterOffer) {
          initAfterOffer = true;
          break;
        }
        [[fallthrough]];
      case FrameType::ZNAK:
        if (++silences > options_.retries) {
          outcome = Fail(ZmodemOutcome::TooManyErrors);
          return FileEnd::Failed;
        }
        sendOffer();
        break;
      case FrameType::ZCRC:
        if (!ReplyCrc(fd, *info.size, header.Position())) {
          outcome = Fail(ZmodemOutcome::FileError);
          return FileEnd::Failed;
        }
        break;
      default:
        break;
    }
  }
}

// Computes the CRC over the first length bytes, or the whole file when length is 0, in chunks that
// keep memory use fixed. A file that ends too early is reported as EIO, since a read of 0 bytes
// sets no errno.
bool ZmodemSender::ReplyCrc(int fd, uint64_t size, uint32_t length) {
  const uint64_t total = length == 0 ? size : std::min<uint64_t>(length, size);
  std::vector<uint8_t> chunk(kCrcChunk);
  uint32_t crc = 0;
  for (uint64_t done = 0; done < total;) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(chunk.size(), total - done));
    const ssize_t n =
        RetryOnInterrupt([&] { return ::pread(fd, chunk.data(), want, static_cast<off_t>(done)); });
    if (n <= 0) {
      fileErrno_ = n < 0 ? errno : EIO;
      return false;
    }
    crc = Crc32(crc, chunk.data(), static_cast<size_t>(n));
    done += static_cast<uint64_t>(n);
  }
  return link_.WriteHexHeader(Header::Position(FrameType::ZCRC, crc));
}

// Keeps acked <= pos <= size: pos is the next byte to send, acked the last position the receiver
// confirmed or asked for. Each data round sends one subpacket, takes in the answers that have come
// and waits if it has to. An empty file opens no ZDATA frame and begins with ZEOF.
ZmodemSender::FileEnd ZmodemSender::Stream(int fd, FileProgress& progress, uint64_t size,
                                           uint64_t position, ZmodemOutcome& outcome) {
  uint64_t pos = position;
  uint64_t acked = position;
  uint64_t sinceAck = 0;
  bool frameOpen = false;  // a ZDATA frame is open: its last subpacket asked for more
  bool eofSent = false;
  uint64_t frameStart = position;  // the position of the last ZDATA header
  int errors = 0;
  int silences = 0;
  const auto failed = [&](ZmodemOutcome o) {
    outcome = o == ZmodemOutcome::CancelledByPeer || o == ZmodemOutcome::PortFailed ? o : Fail(o);
    return FileEnd::Failed;
  };
  const auto writeFailed = [&] {
    return failed(link_.Stopped()      ? ZmodemOutcome::Stopped
                  : link_.PortFailed() ? ZmodemOutcome::PortFailed
                                       : ZmodemOutcome::TimedOut);
  };
  // Starts again at p: the open frame is closed with an empty ZCRCE, so a receiver that still
  // reads it looks for the next header.
  const auto restart = [&](uint64_t p) {
    if (frameOpen) {
      out_.clear();
      AppendSubpacket(out_, nullptr, 0, SubpacketEnd::ZCRCE, crc32_, escaper_);
      link_.Write(out_);
    }
    frameOpen = false;
    eofSent = false;
    // acked moves with pos, backward too, so the window is measured from the new start.
    pos = acked = std::min(p, size);
    sinceAck = 0;
  };
  enum class Answer : uint8_t { None, Restarted, Done, Skipped, Cancelled };
  const auto handle = [&](const FrameEvent& event) {
    if (event.kind == Kind::Cancel) return Answer::Cancelled;
    if (event.kind != Kind::Header) return Answer::None;
    const Header& header = event.header;
    switch (header.type) {
      case FrameType::ZACK:
        // An acknowledgement from before a restart may lie beyond pos and is ignored, as is one
        // that brings nothing new. With acked 8192 and pos 16384, 12288 counts, while 8192 and
        // 20480 do not.
        if (header.Position() > acked && header.Position() <= pos) {
          acked = header.Position();
          errors = 0;
        }
        return Answer::None;
      case FrameType::ZRPOS:
        // A receiver that asks for a later position than the last acknowledged one has made
        // progress all the same.
        if (header.Position() > acked)
          errors = 0;
        else
          ++errors;
        // The requested position becomes the new acked, so asking for the same place twice counts
        // as an error: with acked 8192, a ZRPOS for 9216 clears errors, and a second one in a row
        // raises them to 1.
        restart(header.Position());
        return Answer::Restarted;
      case FrameType::ZSKIP:
        return Answer::Skipped;
      // A ZRINIT left over from the start of the session must not pass for the end of the file, so
      // it counts only after a ZEOF.
      case FrameType::ZRINIT:
        return eofSent ? Answer::Done : Answer::None;
      case FrameType::ZNAK:
        // The receiver could not read our last header: the ZEOF goes again (the EOF wait
        // resends it), the data again from the last ZDATA header.
        if (eofSent) {
          eofSent = false;
          return Answer::None;
        }
        ++errors;
        restart(frameStart);
        return Answer::Restarted;
      default:
        return Answer::None;
    }
  };
  std::vector<uint8_t>& data = data_;
  data.resize(options_.subpacket);
  for (;;) {
    // Tested at the top, so errors counted anywhere in the loop meet it before more is sent; with
    // a limit of 30 the 31st cancels the session.
    if (errors > options_.errorLimit) return failed(ZmodemOutcome::TooManyErrors);
    if (!frameOpen && pos >= size) {
      // All data is out: ZEOF, until the receiver's ZRINIT says the file is complete.
      if (!eofSent &&
          !WriteBinaryHeader(Header::Position(FrameType::ZEOF, static_cast<uint32_t>(pos))))
        return writeFailed();
      eofSent = true;
      const auto event = link_.Next(options_.timeout);
      if (!event) {
        if (link_.Stopped()) return failed(ZmodemOutcome::Stopped);
        if (link_.PortFailed()) return failed(ZmodemOutcome::PortFailed);
        if (++silences > options_.retries) return failed(ZmodemOutcome::TimedOut);
        // A receiver whose ZRPOS was lost waits for data at its own position and lets every
        // ZEOF pass: after one more ZEOF, start again from the last acknowledgement, which it
        // either takes or answers with its position.
        if (silences % 2 == 0 && acked < size) {
          // With 8192 of 10000 bytes acknowledged, the first silence just repeats ZEOF and the
          // second sends the last 1808 bytes again.
          ++errors;
          restart(acked);
        }
        eofSent = false;
        continue;
      }
      silences = 0;
      if (event->kind == Kind::BadHeader) {
        eofSent = false;
        ++errors;
        continue;
      }
      switch (handle(*event)) {
        case Answer::Done:
          progress.stage = PAKETO_STAGE_FILE_DONE;
          progress.bytesDone = static_cast<int64_t>(pos);
          if (progress_) progress_(progress);
          return FileEnd::Sent;
        case Answer::Skipped:
          return FileEnd::Skipped;
        case Answer::Cancelled:
          return failed(ZmodemOutcome::CancelledByPeer);
        default:
          continue;
      }
    }
    if (!frameOpen) {
      if (!WriteBinaryHeader(Header::Position(FrameType::ZDATA, static_cast<uint32_t>(pos))))
        return writeFailed();
      frameOpen = true;
      frameStart = pos;
    }
    const auto want = static_cast<size_t>(std::min<uint64_t>(options_.subpacket, size - pos));
    const ssize_t n =
        RetryOnInterrupt([&] { return ::pread(fd, data.data(), want, static_cast<off_t>(pos)); });
    if (n < 0) {
      fileErrno_ = errno;
      return failed(ZmodemOutcome::FileError);
    }
    const auto got = static_cast<uint64_t>(n);
    // With size set to pos, the empty subpacket below closes the frame as ZCRCE and the next round
    // goes on to ZEOF.
    if (got == 0) size = pos;  // the file has become shorter: it ends here
    const uint64_t next = pos + got;
    // The order of these tests is a priority: the end of the file closes the frame, a full
    // receiver buffer stops the stream for an answer, and a reached interval asks for one while
    // the data runs on. With subpackets of 1024 bytes and an interval of 8192, the eighth one is
    // sent as ZCRCQ.
    SubpacketEnd end = SubpacketEnd::ZCRCG;
    if (next >= size)
      end = SubpacketEnd::ZCRCE;
    else if (receiverBuffer_ != 0 && next - acked >= receiverBuffer_)
      end = SubpacketEnd::ZCRCW;
    else if (sinceAck + got >= options_.ackInterval)
      end = SubpacketEnd::ZCRCQ;
    out_.clear();
    AppendSubpacket(out_, data.data(), static_cast<size_t>(got), end, crc32_, escaper_);
    if (!link_.Write(out_)) return writeFailed();
    pos = next;
    sinceAck = end == SubpacketEnd::ZCRCQ || end == SubpacketEnd::ZCRCW ? 0 : sinceAck + got;
    if (end == SubpacketEnd::ZCRCE || end == SubpacketEnd::ZCRCW) frameOpen = false;
    progress.stage = PAKETO_STAGE_DATA;
    progress.bytesDone = static_cast<int64_t>(pos);
    if (progress_ && !progress_(progress)) return failed(ZmodemOutcome::Stopped);
    link_.Breathe();
    if (link_.Stopped()) return failed(ZmodemOutcome::Stopped);
    // What the receiver said meanwhile, without waiting; then wait while the window is full
    // or a ZCRCW is unanswered.
    bool restarted = false;
    while (auto event = link_.Poll()) {
      const Answer answer = handle(*event);
      if (answer == Answer::Cancelled) return failed(ZmodemOutcome::CancelledByPeer);
      if (answer == Answer::Skipped) return FileEnd::Skipped;
      if (answer == Answer::Restarted) restarted = true;
    }
    // The data now starts elsewhere, so the wait that belonged to the subpacket just sent must be
    // left out.
    if (restarted) continue;
    // A ZCRCW is waited for until acked reaches pos, a full window only until the gap has shrunk
    // to options_.window.
    while (pos > acked && ((end == SubpacketEnd::ZCRCW && !frameOpen && pos < size) ||
                           pos - acked > options_.window)) {
      const auto event = link_.Next(options_.timeout);
      if (!event) {
        if (link_.Stopped()) return failed(ZmodemOutcome::Stopped);
        if (link_.PortFailed()) return failed(ZmodemOutcome::PortFailed);
        if (++silences > options_.retries) return failed(ZmodemOutcome::TimedOut);
        // No acknowledgement came: start again from the last one; a receiver further on
        // answers with its own position.
        ++errors;
        restart(acked);
        break;
      }
      silences = 0;
      const Answer answer = handle(*event);
      if (answer == Answer::Cancelled) return failed(ZmodemOutcome::CancelledByPeer);
      if (answer == Answer::Skipped) return FileEnd::Skipped;
      if (answer == Answer::Restarted) break;
    }
  }
}

}  // namespace korvane::zmodem
