#include "transfer/zmodem_receiver.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/posix_io.h"

namespace korvane::zmodem {
namespace {

using Kind = FrameEvent::Kind;

// The wait for the "OO" after the closing ZFIN; a sender may leave without it.
constexpr std::chrono::milliseconds kOverAndOutWait{500};

bool IsControl(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

}  // namespace

std::string ReceivedName(const std::string& offered) {
  const size_t slash = offered.find_last_of("/\\");
  std::string name = slash == std::string::npos ? offered : offered.substr(slash + 1);
  if (name.empty() || name.front() == '.' || name.front() == '-') return {};
  for (char c : name)
    if (IsControl(static_cast<unsigned char>(c))) return {};
  return name;
}

ZmodemReceiver::ZmodemReceiver(ZmodemLink& link, std::string folder, ZmodemOptions options,
                               ZmodemProgressFn progress)
    : link_(link), folder_(std::move(folder)), options_(options), progress_(std::move(progress)) {}

void ZmodemReceiver::SendInit() {
  uint8_t flags = CANFDX | CANOVIO;
  if (options_.crc32) flags |= CANFC32;
  if (options_.escapeControls) flags |= ESCCTL;
  // Buffer size 0: the receiver takes a whole stream.
  link_.WriteHexHeader(Header::Flags(FrameType::ZRINIT, flags));
}

bool ZmodemReceiver::SendPosition(FrameType type, uint64_t position) {
  return link_.WriteHexHeader(Header::Position(type, static_cast<uint32_t>(position)));
}

ZmodemOutcome ZmodemReceiver::Fail(ZmodemOutcome outcome) {
  if (outcome != ZmodemOutcome::CancelledByPeer && outcome != ZmodemOutcome::PortFailed)
    link_.SendCancel();
  return outcome;
}

void ZmodemReceiver::EndSession() {
  link_.WriteHexHeader(Header::Position(FrameType::ZFIN, 0));
  link_.Drain(2, kOverAndOutWait);
}

ZmodemOutcome ZmodemReceiver::Run() {
  folderFd_ =
      RetryOnInterrupt([&] { return ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (folderFd_ < 0) {
    fileErrno_ = errno;
    return Fail(ZmodemOutcome::FileError);
  }
  struct FolderCloser {
    int fd;
    ~FolderCloser() { ::close(fd); }
  } closer{folderFd_};

  SendInit();
  int silences = 0;
  int errors = 0;
  for (;;) {
    const auto event = link_.Next(options_.timeout);
    if (!event) {
      if (link_.Stopped()) return Fail(ZmodemOutcome::Stopped);
      if (link_.PortFailed()) return ZmodemOutcome::PortFailed;
      if (++silences > options_.retries) return Fail(ZmodemOutcome::TimedOut);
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
        const auto data = link_.Next(options_.timeout);
        if (data && data->kind == Kind::Subpacket)
          link_.WriteHexHeader(Header::Position(FrameType::ZACK, 1));
        else
          link_.WriteHexHeader(Header::Position(FrameType::ZNAK, 0));
        break;
      }
      case FrameType::ZFILE: {
        ZmodemOutcome outcome = ZmodemOutcome::Success;
        if (ReceiveOffer(outcome) == Step::End) return outcome;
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

ZmodemReceiver::Step ZmodemReceiver::ReceiveOffer(ZmodemOutcome& outcome) {
  const auto data = link_.Next(options_.timeout);
  if (!data || data->kind != Kind::Subpacket) {
    if (data && data->kind == Kind::Cancel) {
      outcome = ZmodemOutcome::CancelledByPeer;
      return Step::End;
    }
    link_.WriteHexHeader(Header::Position(FrameType::ZNAK, 0));
    return Step::Continue;
  }
  const auto info = ParseFileInfo(link_.Data().data(), link_.Data().size());
  const std::string name = info ? ReceivedName(info->name) : std::string();
  if (name.empty()) {
    link_.WriteHexHeader(Header::Position(FrameType::ZSKIP, 0));
    return Step::Continue;
  }
  const ReceivedFile::Plan plan =
      ReceivedFile::Decide(folderFd_, name, *info, options_.existing, false);
  if (plan.kind == ReceivedFile::Plan::Kind::Skip) {
    link_.WriteHexHeader(Header::Position(FrameType::ZSKIP, 0));
    return Step::Continue;
  }
  int error = 0;
  auto file = ReceivedFile::Open(folderFd_, name, *info, plan, error);
  if (!file) {
    fileErrno_ = error;
    outcome = Fail(ZmodemOutcome::FileError);
    return Step::End;
  }
  return ReceiveData(*file, *info, outcome);
}

ZmodemReceiver::Step ZmodemReceiver::ReceiveData(ReceivedFile& file, const FileInfo& info,
                                                 ZmodemOutcome& outcome) {
  const auto end = [&](ZmodemOutcome o) {
    file.Finish(false);
    outcome = o == ZmodemOutcome::CancelledByPeer || o == ZmodemOutcome::PortFailed ? o : Fail(o);
    return Step::End;
  };
  uint64_t position = file.Offset();
  SendPosition(FrameType::ZRPOS, position);
  bool inData = false;        // subpackets of a ZDATA at `position` are coming
  bool askedRestart = false;  // a ZRPOS went out after damage; waiting for its ZDATA
  int silences = 0;
  int errors = 0;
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
        if (!inData) continue;
        const std::vector<uint8_t>& data = link_.Data();
        if (!file.Write(data.data(), data.size())) {
          fileErrno_ = file.Error();
          return end(ZmodemOutcome::FileError);
        }
        position += data.size();
        errors = 0;
        if (event->end == SubpacketEnd::ZCRCQ || event->end == SubpacketEnd::ZCRCW)
          SendPosition(FrameType::ZACK, position);
        if (event->end == SubpacketEnd::ZCRCE || event->end == SubpacketEnd::ZCRCW) inData = false;
        if (progress_ && !progress_({info.name, position, info.size.value_or(0)}))
          return end(ZmodemOutcome::Stopped);
        continue;
      }
      case Kind::Header:
        break;
    }
    const Header& header = event->header;
    switch (header.type) {
      case FrameType::ZDATA:
        if (header.Position() == position) {
          inData = true;
          askedRestart = false;
        } else {
          askedRestart = false;
          if (!restart()) return end(ZmodemOutcome::TooManyErrors);
        }
        break;
      case FrameType::ZEOF:
        if (header.Position() != position) {
          // A ZEOF sent before the sender saw the ZRPOS: that one is on its way.
          if (!askedRestart && !restart()) return end(ZmodemOutcome::TooManyErrors);
          break;
        }
        if (!file.Finish(true)) {
          fileErrno_ = file.Error();
          return end(ZmodemOutcome::FileError);
        }
        received_.push_back(file.FinalName());
        SendInit();
        return Step::Continue;
      case FrameType::ZFILE:
        // The sender missed the ZRPOS and offers the file again.
        link_.Decoder().HuntHeader();
        SendPosition(FrameType::ZRPOS, position);
        break;
      case FrameType::ZFIN:
        file.Finish(false);
        EndSession();
        outcome = ZmodemOutcome::Incomplete;
        return Step::End;
      case FrameType::ZRQINIT:
        file.Finish(false);
        SendInit();
        return Step::Continue;
      default:
        break;
    }
  }
}

}  // namespace korvane::zmodem
