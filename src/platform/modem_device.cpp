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

#include "platform/modem_device.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/byte_queue.h"
#include "platform/dial_string.h"
#include "platform/event_fd.h"
#include "platform/hayes_modem.h"
#include "platform/line_rate.h"
#include "platform/open_failure.h"
#include "platform/profile.h"
#include "platform/program_paths.h"
#include "platform/tcp_dialer.h"
#include "platform/telnet_codec.h"

namespace korvane {
namespace {

using SteadyClock = std::chrono::steady_clock;
using Millis = HayesModem::Millis;

constexpr const char* kIdentification = "Korvane built-in modem (telnet, TCP)";
// The most one read takes from the socket, and what waits between socket and receive queue.
constexpr size_t kReadChunk = 4096;
// Room in the transmit buffer kept for telnet's answers beyond what WriteComm may fill.
constexpr size_t kReplyRoom = 4096;
// Ten bits on the line for each byte: start, eight data bits, stop.
constexpr uint32_t kBitsPerByte = 10;
// Paced bytes may come in bursts of this share of a second.
constexpr double kPaceBurstPerSecond = 50.0;
constexpr uint16_t kDefaultRate = 2400;
constexpr uint8_t kXon = 0x11;
constexpr uint8_t kXoff = 0x13;
constexpr int kQuarter = 4;

Millis Now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             SteadyClock::now().time_since_epoch())
      .count();
}

bool Transient(int err) { return err == EAGAIN || err == EWOULDBLOCK || err == EINTR; }

uint16_t Clamp16(size_t n) { return static_cast<uint16_t>(std::min<size_t>(n, 0xFFFF)); }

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

class ModemDevice final : public CommDevice, private ModemLink {
 public:
  ModemDevice(uint16_t inQueue, uint16_t outQueue, const ModemOptions& options)
      : modem_(*this, ProfileNumberBook(options.profilePath), kIdentification),
        rx_(inQueue),
        inbound_(kReadChunk),
        txLimit_(static_cast<size_t>(outQueue) * TelnetCodec::kMaxSendGrowth),
        tx_(txLimit_ + kReplyRoom),
        pace_(options.pace),
        block_(FreshBlock(inQueue)) {
    modem_.SetRate(BitsPerSecond(block_.BaudRate));
    thread_ = std::thread([this] { Run(); });
  }

  ~ModemDevice() override { Close(); }

  int EventHandle() override { return inputFlag_.fd(); }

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
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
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
    inputFlag_.Set(!rx_.Empty());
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
    if (modem_.CurrentMode() == HayesModem::Mode::Online) {
      const size_t room = txLimit_ - std::min(txLimit_, tx_.Size());
      accepted = std::min(accepted, room / TelnetCodec::kMaxSendGrowth);
    }
    const Watch before = Watched();
    modem_.FromTerminal(buf, accepted, Now());
    Deliver();
    SendQueued();
    WakeOnChange(before);
    return static_cast<int16_t>(accepted);
  }

  int16_t TakeError(ComStat* stat) override {
    std::lock_guard lock(mutex_);
    if (stat) {
      *stat = ComStat{};
      stat->cbInQue = Clamp16(rx_.Size());
      stat->cbOutQue = Clamp16(tx_.Size());
    }
    return static_cast<int16_t>(std::exchange(errors_, 0));
  }

  int16_t GetState(DeviceBlock* dcb) override {
    std::lock_guard lock(mutex_);
    *dcb = block_;
    return 0;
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
      case CLRDTR: modem_.SetDtr(false); break;
      case SETDTR: modem_.SetDtr(true); break;
      case SETRTS: case CLRRTS: case SETXOFF: case SETXON: case RESETDEV: break;
      default: return -1;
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

  bool WaitForInput(int32_t microseconds) override {
    std::unique_lock lock(mutex_);
    const auto until = SteadyClock::now() + std::chrono::microseconds(std::max(microseconds, 0));
    inputArrived_.wait_until(lock, until, [this] { return closing_ || !rx_.Empty(); });
    return !closing_ && !rx_.Empty();
  }

 private:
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
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (rx_.Push(data, bytes.size()) < bytes.size()) errors_ |= CE_RXOVER;
  }

  // The bytes a second the port's rate carries (at least one).
  double PacedRate() const {
    return std::max(1.0, BitsPerSecond(block_.BaudRate) / static_cast<double>(kBitsPerByte));
  }

  // How many received bytes pacing lets through now.
  size_t PacedAllowance(Millis now) {
    const double rate = PacedRate();
    const double burst = std::max(1.0, rate / kPaceBurstPerSecond);
    if (lastPace_ == 0) lastPace_ = now;
    tokens_ = std::min(burst, tokens_ + static_cast<double>(now - lastPace_) * rate / 1000.0);
    lastPace_ = now;
    return static_cast<size_t>(std::floor(tokens_));
  }

  // When the next paced byte is due.
  Millis NextPacedByte(Millis now) const {
    const double wait = (1.0 - (tokens_ - std::floor(tokens_))) * 1000.0 / PacedRate();
    return now + std::max<Millis>(1, static_cast<Millis>(std::ceil(wait)));
  }

  // Hands the program what the modem said and what the remote side sent, in that order, and
  // the modem's NO CARRIER once the remote side's last bytes are through.
  void Deliver() {
    PushToProgram(modem_.TakeOutput());
    if (modem_.CurrentMode() == HayesModem::Mode::Online && !inbound_.Empty()) {
      size_t n = std::min(inbound_.Size(), rx_.Room());
      if (pace_) {
        n = std::min(n, PacedAllowance(Now()));
        tokens_ -= static_cast<double>(n);
      }
      while (n > 0) {
        const auto front = inbound_.Front();
        const size_t chunk = std::min(n, front.size());
        rx_.Push(front.data(), chunk);
        inbound_.Drop(chunk);
        n -= chunk;
      }
    }
    if (remoteEnded_ && inbound_.Empty()) {
      remoteEnded_ = false;
      linkWanted_ = false;
      modem_.RemoteClosed();
      PushToProgram(modem_.TakeOutput());
      wake_.Raise();  // the thread closes the socket
    }
    inputFlag_.Set(!rx_.Empty());
    if (!rx_.Empty()) inputArrived_.notify_all();
  }

  // Sends what waits for the socket as far as it takes it now; the thread sends the rest.
  void SendQueued() {
    if (tx_.Empty() || socket_ < 0 || !linkWanted_) return;
    while (!tx_.Empty()) {
      const auto front = tx_.Front();
      const ssize_t sent = ::send(socket_, front.data(), front.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent < 0) {
        if (!Transient(errno)) EndRemote();
        break;
      }
      tx_.Drop(static_cast<size_t>(sent));
    }
    if (!tx_.Empty()) wake_.Raise();
  }

  void EndRemote() {
    remoteEnded_ = true;
    tx_.Drop(tx_.Size());
  }

  void ReceiveFromSocket() {
    const size_t room = std::min(kReadChunk, inbound_.Room());
    if (room == 0) return;
    const ssize_t n = ::recv(socket_, raw_.data(), room, MSG_DONTWAIT);
    if (n < 0) {
      if (!Transient(errno)) EndRemote();
      return;
    }
    if (n == 0) {
      EndRemote();
      return;
    }
    const auto count = static_cast<size_t>(n);
    if (protocol_ == LinkProtocol::Telnet) {
      scratch_.clear();
      reply_.clear();
      codec_.Receive(raw_.data(), count, scratch_, reply_);
      inbound_.Push(scratch_.data(), scratch_.size());
      // An answer that does not fit whole is not given (half a command would garble the line).
      if (tx_.Room() >= reply_.size()) tx_.Push(reply_.data(), reply_.size());
    } else {
      inbound_.Push(raw_.data(), count);
    }
  }

  void CloseSocket() {
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
    tx_.Drop(tx_.Size());
    inbound_.Drop(inbound_.Size());
  }

  // --- The modem's thread -------------------------------------------------------------

  void Dial(std::unique_lock<std::mutex>& lock) {
    const DialTarget target = *dialRequest_;
    dialRequest_.reset();
    const uint64_t generation = dialGeneration_;
    const std::chrono::milliseconds limit(
        modem_.Registers()[SRegisters::kCarrierWait] * int64_t{1000});
    lock.unlock();
    auto stillWanted = [this, generation] {
      std::lock_guard guard(mutex_);
      wake_.Clear();
      modem_.Tick(Now());  // S7 runs out while the connect waits
      Deliver();
      return !closing_ && generation == dialGeneration_;
    };
    DialResult result = DialTcp(target, limit, wake_.fd(), stillWanted);
    lock.lock();
    if (closing_ || generation != dialGeneration_) {
      if (result.socket >= 0) ::close(result.socket);
      return;
    }
    if (result.outcome == DialOutcome::Connected) {
      socket_ = result.socket;
      protocol_ = target.protocol;
      codec_ = TelnetCodec();
      linkWanted_ = true;
      remoteEnded_ = false;
      tokens_ = 0;
      lastPace_ = 0;
      if (protocol_ == LinkProtocol::Telnet) {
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
      Deliver();
      std::optional<Millis> until = modem_.NextDeadline();
      short events = 0;
      if (socket_ >= 0 && linkWanted_) {
        const bool online = modem_.CurrentMode() == HayesModem::Mode::Online;
        if (online && !remoteEnded_) {
          if (inbound_.Room() > 0)
            events |= POLLIN;
          else
            readHeld_ = true;
        }
        if (!tx_.Empty()) events |= POLLOUT;
        if (pace_ && online && !inbound_.Empty()) {
          const Millis next = NextPacedByte(now);
          until = until ? std::min(*until, next) : next;
        }
      }
      int timeout = -1;
      if (until) timeout = static_cast<int>(std::clamp<Millis>(*until - now, 0, 60000));
      pollfd fds[2] = {{wake_.fd(), POLLIN, 0}, {socket_, events, 0}};
      lock.unlock();
      const int ready = ::poll(fds, events ? 2 : 1, timeout);
      lock.lock();
      if (ready <= 0) continue;
      if (fds[0].revents & POLLIN) wake_.Clear();
      const short got = events ? fds[1].revents : 0;
      if (got == 0 || socket_ < 0 || !linkWanted_) continue;
      if (got & (POLLIN | POLLHUP | POLLERR)) {
        if (events & POLLIN)
          ReceiveFromSocket();
        else
          EndRemote();
      }
      if (got & POLLOUT) SendQueued();
      Deliver();
    }
  }

  std::mutex mutex_;
  std::condition_variable inputArrived_;
  HayesModem modem_;
  ByteQueue rx_;       // for the program
  ByteQueue inbound_;  // from the remote side, waiting for room or for its paced time
  const size_t txLimit_;
  ByteQueue tx_;       // for the socket, already escaped
  const bool pace_;
  DeviceBlock block_;
  EventFd wake_;
  LevelFlag inputFlag_;  // readable while the receive queue holds bytes
  bool closing_ = false;
  uint16_t errors_ = 0;
  std::optional<DialTarget> dialRequest_;
  uint64_t dialGeneration_ = 0;
  int socket_ = -1;
  bool linkWanted_ = false;   // the socket is the modem's connection (else it is to be closed)
  bool remoteEnded_ = false;  // the remote side closed; NO CARRIER follows its last bytes
  bool readHeld_ = false;     // the thread left the socket alone for lack of room
  LinkProtocol protocol_ = LinkProtocol::Telnet;
  TelnetCodec codec_;
  double tokens_ = 0;
  Millis lastPace_ = 0;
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

ModemOptions ReadModemOptions(const std::string& profilePath) {
  ModemOptions options;
  options.profilePath = profilePath;
  const std::string pace = ReadProfileString("Schnittstellen", "Tempo", "N", profilePath);
  options.pace = !pace.empty() && (pace[0] == 'J' || pace[0] == 'j');
  return options;
}

std::unique_ptr<CommDevice> MakeModemDevice(uint16_t inQueue, uint16_t outQueue,
                                            const ModemOptions& options) {
  return std::make_unique<ModemDevice>(inQueue, outQueue, options);
}

std::unique_ptr<CommDevice> OpenModemDevice(const std::string& label, uint16_t inQueue,
                                            uint16_t outQueue, int16_t& error) {
  if (inQueue == 0 || outQueue == 0) {
    RecordOpenFailure(label, OpenFailureKind::Other, "a queue size of 0 was asked for");
    error = IE_MEMORY;
    return nullptr;
  }
  try {
    return MakeModemDevice(inQueue, outQueue, ReadModemOptions(ProfilePath()));
  } catch (const std::exception& e) {
    RecordOpenFailure(label, OpenFailureKind::Other, e.what());
    error = IE_MEMORY;
    return nullptr;
  }
}

}  // namespace korvane
