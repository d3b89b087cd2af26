// The built-in modem device: the Hayes command side, a socket, and the thread that dials and
// moves the bytes.
//
// One lock guards everything. The program's calls (ReadComm, WriteComm, ...) run the modem
// under it and may send to the socket directly; only the modem's thread closes the socket,
// so a descriptor the thread waits on is never closed and reused under it. The thread sleeps
// in poll() on an eventfd and, while there is a connection, on the socket: for reading only
// while there is room for what it reads, for writing only while bytes wait to be sent, and
// with a time-out only while the modem has a deadline (the escape's guard time, S7) or paced
// bytes wait; a modem on which nothing happens costs no time.
//
// With pacing (Tempo=J) both directions run at the port's rate while online: what the remote
// side sent waits in `inbound_` for its time, what the program wrote waits in `upload_` and
// reaches the modem (its escape rule included) byte by byte as the line would carry it.
//
// Over SSH only the modem's thread touches the session (libssh is for one thread at a time):
// the program's writes wait in `tx_` and wake the thread, which hands them to the channel as
// its window and the socket allow; a new grid is sent by the thread as well.
//
// Telnet urgent data is read inline. When the system reports urgent data not read yet, the
// codec's Synch discards what comes before the host's DM (see telnet_codec.h); poll() asks for
// it only while the socket is read, since it stays reported until the reader is past it.

#include "platform/modem/modem_device.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/byte_queue.h"
#include "platform/event_fd.h"
#include "platform/line_rate.h"
#include "platform/modem/dial_string.h"
#include "platform/modem/hayes_modem.h"
#include "platform/modem/line_pacer.h"
#include "platform/modem/ssh_dialer.h"
#include "platform/modem/ssh_link.h"
#include "platform/modem/tcp_dialer.h"
#include "platform/modem/telnet_codec.h"
#include "platform/open_failure.h"
#include "platform/posix_io.h"
#include "platform/queued_device.h"

namespace korvane {
namespace {

using SteadyClock = std::chrono::steady_clock;
using Millis = HayesModem::Millis;

constexpr const char* kIdentification = "Korvane built-in modem (telnet, TCP, SSH)";
// The most one read takes from the socket, and what waits between socket and receive queue.
constexpr size_t kReadChunk = 4096;
// How long the thread sleeps at most while an SSH connection is online. libssh may hold what
// the host sent where neither the socket nor the channel's poll reports it (a block sat there
// for seconds until the program's next byte woke the thread): a wait this long at most picks
// it up without the program's help.
constexpr Millis kSshRecheck = 20;
// Room in the transmit buffer kept for telnet's answers beyond what WriteComm may fill.
constexpr size_t kReplyRoom = 4096;
constexpr uint16_t kDefaultRate = 2400;
constexpr uint8_t kXon = 0x11;
constexpr uint8_t kXoff = 0x13;
constexpr int kQuarter = 4;

Millis Now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             SteadyClock::now().time_since_epoch())
      .count();
}

// True while the socket holds urgent data the reader has not gone past yet.
bool UrgentPending(int socket) {
  pollfd p{socket, POLLPRI, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & POLLPRI) != 0;
}

// The block of a freshly opened modem port: 2400 bit/s, 8 data bits, no parity, one stop bit.
DeviceBlock FreshBlock(uint16_t inQueue) {
  DeviceBlock block{};
  block.BaudRate = kDefaultRate;
  block.ByteSize = 8;
  block.Flags1 = DCB_F1_BINARY;
  block.XonChar = static_cast<char>(kXon);
  block.XoffChar = static_cast<char>(kXoff);
  block.XonLim = static_cast<uint16_t>(inQueue / kQuarter);
  block.XoffLim = static_cast<uint16_t>(inQueue / kQuarter);
  return block;
}

class ModemDevice final : public QueuedDevice, private ModemLink {
 public:
  ModemDevice(uint16_t inQueue, uint16_t outQueue, const ModemOptions& options)
      : QueuedDevice(inQueue, FreshBlock(inQueue)),
        modem_(*this, NumberBookOf(options.numbers), kIdentification),
        inbound_(kReadChunk),
        txLimit_(static_cast<size_t>(outQueue) * TelnetCodec::kMaxSendGrowth),
        tx_(txLimit_ + kReplyRoom),
        upload_(outQueue),
        pace_(options.pace),
        ssh_settings_(options.ssh) {
    modem_.SetRate(BitsPerSecond(block_.BaudRate));
    thread_ = std::thread([this] { Run(); });
  }

  ~ModemDevice() override { Close(); }

  void Close() override {
    {
      std::lock_guard lock(mutex_);
      if (closing_) return;
      closing_ = true;
      ++dialGeneration_;  // a dial under way ends at its next step
    }
    wake_.Raise();
    inputArrived_.notify_all();
    thread_.join();
    CloseSocket();
  }

  int16_t Read(uint8_t* buf, int16_t n) override {
    std::lock_guard lock(mutex_);
    if (closing_) return 0;
    const Watch before = Watched();
    modem_.Tick(Now());
    WakeOnChange(before);
    Deliver();
    const size_t count = rx_.Pop(buf, static_cast<size_t>(n));
    Deliver();  // the room just freed takes bytes that waited for it
    SignalQueue();
    if (readHeld_ && inbound_.Room() > 0) {
      readHeld_ = false;
      wake_.Raise();
    }
    return static_cast<int16_t>(count);
  }

  int16_t Write(const uint8_t* buf, int16_t n) override {
    std::lock_guard lock(mutex_);
    if (closing_) return 0;
    size_t accepted = static_cast<size_t>(n);
    const Watch before = Watched();
    if (PacesUpload()) {
      accepted = QueueUpload(buf, accepted);
    } else {
      if (modem_.CurrentMode() == HayesModem::Mode::Online)
        accepted = std::min(accepted, SendRoom());
      modem_.FromTerminal(buf, accepted, Now());
    }
    Deliver();
    SendQueued();
    WakeOnChange(before);
    return static_cast<int16_t>(accepted);
  }

  int16_t SetState(const DeviceBlock& dcb) override {
    std::lock_guard lock(mutex_);
    if (closing_) return IE_BADID;
    if (dcb.BaudRate == 0) return IE_BAUDRATE;
    if (dcb.ByteSize < 5 || dcb.ByteSize > 8) return IE_BYTESIZE;
    if (dcb.Parity > 4 || dcb.StopBits > 2) return IE_DEFAULT;
    block_ = dcb;
    modem_.SetRate(BitsPerSecond(dcb.BaudRate));
    return 0;
  }

  int32_t Escape(int16_t fn) override {
    std::lock_guard lock(mutex_);
    if (closing_) return IE_BADID;
    const Watch before = Watched();
    switch (fn) {
      case CLRDTR:
        modem_.SetDtr(false);
        break;
      case SETDTR:
        modem_.SetDtr(true);
        break;
      case SETRTS:
      case CLRRTS:
      case SETXOFF:
      case SETXON:
      case RESETDEV:
        break;
      default:
        return -1;
    }
    WakeOnChange(before);
    Deliver();
    return 0;
  }

  int16_t ModemStatus(uint16_t* status) override {
    std::lock_guard lock(mutex_);
    *status = MS_CTS_ON | MS_DSR_ON;
    if (modem_.Carrier()) *status |= MS_RLSD_ON;
    return 0;
  }

  int16_t LinkState(uint16_t* state) override {
    std::lock_guard lock(mutex_);
    *state = 0;
    if (!modem_.Carrier() || !linkWanted_) return 0;
    // The host's pseudo-terminal echoes what it is sent.
    if (protocol_ == LinkProtocol::Ssh && modem_.CurrentMode() == HayesModem::Mode::Online)
      *state = LS_REMOTE_ECHO;
    if (protocol_ != LinkProtocol::Telnet) return 0;
    *state = LS_TELNET;
    if (codec_.SendingBinary()) *state |= LS_BINARY_SEND;
    if (codec_.ReceivingBinary()) *state |= LS_BINARY_RECEIVE;
    // In command mode the modem itself echoes, as its E setting says.
    if (codec_.ServerEchoes() && modem_.CurrentMode() == HayesModem::Mode::Online)
      *state |= LS_REMOTE_ECHO;
    return 0;
  }

  int16_t SetTerminal(const std::string& type, uint16_t columns, uint16_t rows) override {
    std::lock_guard lock(mutex_);
    if (closing_) return IE_BADID;
    terminal_ = {type, columns, rows};
    if (socket_ >= 0 && linkWanted_ && protocol_ == LinkProtocol::Telnet) {
      reply_.clear();
      codec_.SetTerminal(type, columns, rows, reply_);
      QueueReply();
      SendQueued();
    }
    if (ssh_ && linkWanted_) {
      resizeWanted_ = true;
      wake_.Raise();
    }
    return 0;
  }

  bool WaitForInput(int32_t microseconds) override {
    std::unique_lock lock(mutex_);
    const auto until = SteadyClock::now() + std::chrono::microseconds(std::max(microseconds, 0));
    inputArrived_.wait_until(lock, until, [this] { return closing_ || !rx_.Empty(); });
    return !closing_ && !rx_.Empty();
  }

 private:
  // --- QueuedDevice, called with mutex_ held --------------------------------------------

  // What waits for the socket, escaped, and what waits for its paced time.
  size_t OutQueuedLocked() const override { return tx_.Size() + upload_.Size(); }

  // --- ModemLink, called by the modem with mutex_ held -----------------------------------

  void StartDial(const DialTarget& target) override {
    dialRequest_ = target;
    ++dialGeneration_;
    wake_.Raise();
  }

  void StopDial() override {
    dialRequest_.reset();
    ++dialGeneration_;
    wake_.Raise();
  }

  void HangUp() override {
    // The thread closes the socket; from now on nothing more is read from it or sent to it.
    linkWanted_ = false;
    remoteEnded_ = false;
    tx_.Drop(tx_.Size());
    inbound_.Drop(inbound_.Size());
    upload_.Drop(upload_.Size());
    wake_.Raise();
  }

  void SendRemote(const uint8_t* bytes, size_t n) override {
    if (!linkWanted_) return;
    scratch_.clear();
    if (protocol_ == LinkProtocol::Telnet)
      codec_.Send(bytes, n, scratch_);
    else
      scratch_.assign(bytes, bytes + n);
    tx_.Push(scratch_.data(), scratch_.size());
  }

  // --- Under mutex_ -------------------------------------------------------------------

  // What the thread's wait depends on: the modem's mode (online, the socket is read) and its
  // next deadline (the escape's closing guard time, S7).
  struct Watch {
    HayesModem::Mode mode;
    std::optional<Millis> deadline;
    bool operator==(const Watch&) const = default;
  };
  Watch Watched() const { return {modem_.CurrentMode(), modem_.NextDeadline()}; }

  // The program's call changed what the thread waits for: it must look again, even while
  // nobody reads (the hang-up's "+++" is followed by a busy wait that reads nothing).
  void WakeOnChange(const Watch& before) {
    if (!(Watched() == before)) wake_.Raise();
  }

  void PushToProgram(const std::string& bytes) {
    if (bytes.empty()) return;
    QueueReceived(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }

  // The bytes a second the port's rate carries (at least one).
  double PacedRate() const { return LinePacer::BytesPerSecond(BitsPerSecond(block_.BaudRate)); }

  // How many of the program's bytes the socket side takes now while online: room for them
  // escaped, beyond the room kept for telnet's answers.
  size_t SendRoom() const {
    return (txLimit_ - std::min(txLimit_, tx_.Size())) / TelnetCodec::kMaxSendGrowth;
  }

  // An answer of the codec for the server; one that does not fit whole is not given (half a
  // command would garble the line).
  void QueueReply() {
    if (tx_.Room() >= reply_.size()) tx_.Push(reply_.data(), reply_.size());
  }

  // --- Paced upload, under mutex_ -------------------------------------------------------

  // The program's bytes go to the modem at the port's rate: pacing is on and the modem online.
  bool PacesUpload() const { return pace_ && modem_.CurrentMode() == HayesModem::Mode::Online; }

  // Takes as many of the program's bytes as the upload queue has room for, and lets through
  // what the line carries now; returns the count taken.
  size_t QueueUpload(const uint8_t* bytes, size_t n) {
    const bool wasEmpty = upload_.Empty();
    const size_t taken = upload_.Push(bytes, n);
    FeedUpload(Now());
    // The thread sleeps without a time-out while nothing is paced: it must set one.
    if (wasEmpty && !upload_.Empty()) wake_.Raise();
    return taken;
  }

  // Hands the modem the queued bytes the line has carried by `now`, as far as the socket side
  // has room for them. Leaving online drops the rest: it was meant for the remote side.
  void FeedUpload(Millis now) {
    if (upload_.Empty()) return;
    if (modem_.CurrentMode() != HayesModem::Mode::Online) {
      upload_.Drop(upload_.Size());
      return;
    }
    size_t n = std::min({upload_.Size(), SendRoom(), outPacer_.Allowance(now, PacedRate())});
    outPacer_.Take(n);
    while (n > 0 && modem_.CurrentMode() == HayesModem::Mode::Online) {
      const auto front = upload_.Front();
      const size_t chunk = std::min(n, front.size());
      modem_.FromTerminal(front.data(), chunk, now);
      upload_.Drop(chunk);
      n -= chunk;
    }
  }

  // Hands the program what the modem said and what the remote side sent, in that order, and
  // the modem's NO CARRIER once the remote side's last bytes are through.
  void Deliver() {
    PushToProgram(modem_.TakeOutput());
    if (modem_.CurrentMode() == HayesModem::Mode::Online && !inbound_.Empty()) {
      size_t n = std::min(inbound_.Size(), rx_.Room());
      if (pace_) {
        n = std::min(n, inPacer_.Allowance(Now(), PacedRate()));
        inPacer_.Take(n);
      }
      while (n > 0) {
        const auto front = inbound_.Front();
        const size_t chunk = std::min(n, front.size());
        rx_.Push(front.data(), chunk);
        inbound_.Drop(chunk);
        n -= chunk;
      }
    }
    if (!upload_.Empty() && modem_.CurrentMode() != HayesModem::Mode::Online)
      upload_.Drop(upload_.Size());
    if (remoteEnded_ && inbound_.Empty()) {
      remoteEnded_ = false;
      linkWanted_ = false;
      modem_.RemoteClosed();
      PushToProgram(modem_.TakeOutput());
      wake_.Raise();  // the thread closes the socket
    }
    SignalQueue();
    if (!rx_.Empty()) inputArrived_.notify_all();
  }

  // Sends what waits for the socket as far as it takes it now; the thread sends the rest (over
  // SSH, all of it).
  void SendQueued() {
    if (tx_.Empty() || socket_ < 0 || !linkWanted_) return;
    if (ssh_) {
      wake_.Raise();
      return;
    }
    while (!tx_.Empty()) {
      const auto front = tx_.Front();
      const ssize_t sent = ::send(socket_, front.data(), front.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent < 0) {
        if (!IsTransientError(errno)) EndRemote();
        break;
      }
      tx_.Drop(static_cast<size_t>(sent));
    }
    if (!tx_.Empty()) wake_.Raise();
  }

  // The modem's thread: hands the SSH channel what waits for it, as far as it takes it now.
  void SendSsh() {
    if (!ssh_ || !linkWanted_) return;
    if (ssh_->WantsWrite() && !ssh_->Flush()) {
      EndRemote();
      return;
    }
    while (!tx_.Empty()) {
      const auto front = tx_.Front();
      const ssize_t sent = ssh_->Send(front.data(), front.size());
      if (sent < 0) {
        EndRemote();
        return;
      }
      if (sent == 0) break;
      tx_.Drop(static_cast<size_t>(sent));
    }
  }

  void EndRemote() {
    remoteEnded_ = true;
    tx_.Drop(tx_.Size());
  }

  // Reads what the socket has, as far as there is room; `urgent` when poll() reported urgent
  // data not read yet, which starts the telnet Synch.
  void ReceiveFromSocket(bool urgent) {
    const size_t room = std::min(kReadChunk, inbound_.Room());
    if (room == 0) return;
    if (ssh_) {
      const ssize_t got = ssh_->Receive(raw_.data(), room);
      if (got < 0) EndRemote();
      if (got > 0) inbound_.Push(raw_.data(), static_cast<size_t>(got));
      return;
    }
    const bool telnet = protocol_ == LinkProtocol::Telnet;
    if (urgent && telnet) codec_.BeginSynch();
    const ssize_t n = ::recv(socket_, raw_.data(), room, MSG_DONTWAIT);
    if (n < 0) {
      if (!IsTransientError(errno)) EndRemote();
      return;
    }
    if (n == 0) {
      EndRemote();
      return;
    }
    const auto count = static_cast<size_t>(n);
    if (telnet) {
      scratch_.clear();
      reply_.clear();
      codec_.Receive(raw_.data(), count, scratch_, reply_);
      inbound_.Push(scratch_.data(), scratch_.size());
      QueueReply();
      // Past the urgent mark without a DM: the host's Synch is over all the same.
      if (codec_.InSynch() && !UrgentPending(socket_)) codec_.EndSynch();
    } else {
      inbound_.Push(raw_.data(), count);
    }
  }

  void CloseSocket() {
    if (ssh_)
      ssh_.reset();  // the channel closed, the host told, the socket closed
    else if (socket_ >= 0)
      ::close(socket_);
    socket_ = -1;
    resizeWanted_ = false;
    tx_.Drop(tx_.Size());
    inbound_.Drop(inbound_.Size());
    upload_.Drop(upload_.Size());
  }

  // --- The modem's thread -------------------------------------------------------------

  void Dial(std::unique_lock<std::mutex>& lock) {
    const DialTarget target = *dialRequest_;
    dialRequest_.reset();
    const uint64_t generation = dialGeneration_;
    const std::chrono::milliseconds limit(modem_.Registers()[SRegisters::kCarrierWait] *
                                          int64_t{1000});
    const SshTerminal terminal{terminal_.type, terminal_.columns, terminal_.rows};
    lock.unlock();
    auto stillWanted = [this, generation] {
      std::lock_guard guard(mutex_);
      wake_.Clear();
      modem_.Tick(Now());  // S7 runs out while the connect waits
      Deliver();
      return !closing_ && generation == dialGeneration_;
    };
    DialResult result = DialTcp(target, limit, wake_.fd(), stillWanted);
    std::unique_ptr<SshLink> ssh;
    if (result.outcome == DialOutcome::Connected && target.protocol == LinkProtocol::Ssh) {
      auto answered = [this, generation] {
        std::lock_guard guard(mutex_);
        if (generation == dialGeneration_) modem_.DialAnswered();
      };
      SshDialResult login = DialSsh(result.socket, target, ssh_settings_, terminal, limit,
                                    wake_.fd(), stillWanted, answered);
      result.socket = login.link ? login.link->Fd() : -1;
      result.outcome = login.outcome;
      ssh = std::move(login.link);
    }
    lock.lock();
    if (closing_ || generation != dialGeneration_) {
      if (ssh) {
        ssh.reset();
      } else if (result.socket >= 0) {
        ::close(result.socket);
      }
      return;
    }
    if (result.outcome == DialOutcome::Connected) {
      ssh_ = std::move(ssh);
      socket_ = result.socket;
      protocol_ = target.protocol;
      codec_ = TelnetCodec();
      linkWanted_ = true;
      remoteEnded_ = false;
      inPacer_.Restart();
      outPacer_.Restart();
      if (protocol_ == LinkProtocol::Telnet) {
        reply_.clear();
        codec_.SetTerminal(terminal_.type, terminal_.columns, terminal_.rows, reply_);
        const std::vector<uint8_t> offers = codec_.Start();
        tx_.Push(offers.data(), offers.size());
      }
    }
    modem_.DialEnded(result.outcome, Now());
    Deliver();
    SendQueued();
  }

  void Run() {
    std::unique_lock lock(mutex_);
    while (!closing_) {
      if (socket_ >= 0 && !linkWanted_) CloseSocket();
      if (dialRequest_) {
        Dial(lock);
        continue;
      }
      const Millis now = Now();
      modem_.Tick(now);
      FeedUpload(now);
      if (ssh_) {
        if (resizeWanted_ && linkWanted_) ssh_->Resize(terminal_.columns, terminal_.rows);
        resizeWanted_ = false;
        SendSsh();
      } else {
        SendQueued();
      }
      Deliver();
      std::optional<Millis> until = modem_.NextDeadline();
      const auto wakeAt = [&until](Millis at) { until = until ? std::min(*until, at) : at; };
      short events = 0;
      if (socket_ >= 0 && linkWanted_) {
        const bool online = modem_.CurrentMode() == HayesModem::Mode::Online;
        if (online && !remoteEnded_) {
          if (inbound_.Room() > 0) {
            events |= POLLIN;
            if (protocol_ == LinkProtocol::Telnet) events |= POLLPRI;
            // What libssh holds already the socket does not report.
            if (ssh_ && ssh_->HasReceived()) wakeAt(now);
            if (ssh_) wakeAt(now + kSshRecheck);
          } else {
            readHeld_ = true;
          }
        }
        if (ssh_ ? ssh_->WantsWrite() : !tx_.Empty()) events |= POLLOUT;
        if (pace_ && online && !inbound_.Empty()) wakeAt(inPacer_.NextByte(now, PacedRate()));
        // Bytes the socket side has no room for wait for POLLOUT instead of the clock.
        if (pace_ && online && !upload_.Empty() && SendRoom() > 0)
          wakeAt(outPacer_.NextByte(now, PacedRate()));
      }
      int timeout = -1;
      if (until) timeout = static_cast<int>(std::clamp<Millis>(*until - now, 0, 60000));
      pollfd fds[2] = {{wake_.fd(), POLLIN, 0}, {socket_, events, 0}};
      lock.unlock();
      const int ready = ::poll(fds, events ? 2 : 1, timeout);
      lock.lock();
      if (ready < 0) continue;
      if (ready > 0 && (fds[0].revents & POLLIN)) wake_.Clear();
      short got = ready > 0 && events ? fds[1].revents : short{0};
      // Received bytes libssh holds are read as if the socket had them.
      if (ssh_ && (events & POLLIN) && ssh_->HasReceived()) got |= POLLIN;
      if (got == 0 || socket_ < 0 || !linkWanted_) continue;
      if (got & (POLLIN | POLLPRI | POLLHUP | POLLERR)) {
        if (events & POLLIN)
          ReceiveFromSocket((got & POLLPRI) != 0);
        else
          EndRemote();
      }
      if (got & POLLOUT) {
        if (ssh_) {
          SendSsh();
          FeedUpload(Now());
          SendSsh();
        } else {
          SendQueued();
          FeedUpload(Now());
          SendQueued();
        }
      }
      Deliver();
    }
  }

  std::condition_variable inputArrived_;
  HayesModem modem_;
  ByteQueue inbound_;  // from the remote side, waiting for room or for its paced time
  const size_t txLimit_;
  ByteQueue tx_;      // for the socket, already escaped
  ByteQueue upload_;  // from the program while paced, waiting for its time on the line
  const bool pace_;
  const SshSettings ssh_settings_;
  EventFd wake_;
  std::optional<DialTarget> dialRequest_;
  uint64_t dialGeneration_ = 0;
  int socket_ = -1;
  bool linkWanted_ = false;   // the socket is the modem's connection (else it is to be closed)
  bool remoteEnded_ = false;  // the remote side closed; NO CARRIER follows its last bytes
  bool readHeld_ = false;     // the thread left the socket alone for lack of room
  LinkProtocol protocol_ = LinkProtocol::Telnet;
  TelnetCodec codec_;
  std::unique_ptr<SshLink> ssh_;  // the connection when it is an SSH one (it owns the socket)
  bool resizeWanted_ = false;     // the terminal's grid changed: the thread tells the host
  // The terminal the program shows, told to every telnet connection.
  struct Terminal {
    std::string type;  // "" while unknown
    uint16_t columns = 0;
    uint16_t rows = 0;
  } terminal_;
  LinePacer inPacer_;   // received bytes, while paced
  LinePacer outPacer_;  // the program's bytes, while paced
  std::vector<uint8_t> raw_ = std::vector<uint8_t>(kReadChunk);
  std::vector<uint8_t> scratch_;
  std::vector<uint8_t> reply_;
  std::thread thread_;
};

}  // namespace

bool IsModemDevicePath(const std::string& path) {
  const std::string name = kModemDevicePath;
  return path.size() == name.size() &&
         std::equal(path.begin(), path.end(), name.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

std::unique_ptr<CommDevice> OpenModemDevice(const std::string& label, uint16_t inQueue,
                                            uint16_t outQueue, const ModemOptions& options,
                                            int16_t& error) {
  try {
    return std::make_unique<ModemDevice>(inQueue, outQueue, options);
  } catch (const std::exception& e) {
    RecordOpenFailure(label, OpenFailureKind::Other, e.what());
    error = IE_MEMORY;
    return nullptr;
  }
}

}  // namespace korvane
