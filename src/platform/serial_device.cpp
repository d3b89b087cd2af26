// The termios serial device behind OpenComm.
//
// Each open port has a driver thread that sleeps in poll() on the tty and on an eventfd. It
// takes received bytes off the tty into the receive queue while nobody reads, and hands the
// transmit queue to the tty while that holds bytes. The eventfd wakes it when the program
// queues bytes to send, when reading frees room in a full receive queue and when the port
// closes; nothing else does, so a port on which nothing happens costs no time.
//
// A reader that keeps calling takes the tty's bytes itself (ReadComm reads the tty after the
// queue, WaitCommInput waits on the tty), so a transfer waits on no hand-over between threads.
// The driver thread stays out of its way: bytes that arrive while a reader is active are left
// to the reader for a while, and the thread only looks again once that time is over.
//
// No read takes more from the tty than the receive queue has room for. With the queue full
// the tty is left alone until reading frees room: the kernel holds the rest and holds the
// sender back (the writer of a pseudo-terminal waits; a serial line uses its flow control, or
// the kernel counts an overrun). A tty that hangs up, vanishes or refuses a write is reported
// once as CE_IOE and left alone from then on.

#include "platform/serial_device.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "platform/byte_queue.h"
#include "platform/event_fd.h"
#include "platform/input_signal.h"
#include "platform/line_errors.h"
#include "platform/line_rate.h"
#include "platform/open_failure.h"
#include "platform/parity_mark_decoder.h"
#include "platform/posix_io.h"
#include "platform/queued_device.h"
#include "platform/serial_rate.h"
#include "platform/serial_settings.h"

namespace korvane {
namespace {

using std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;
using SteadyTime = SteadyClock::time_point;

// How long closing waits for queued output to leave before the rest is discarded.
constexpr milliseconds kCloseDrainLimit{1000};
// The most raw bytes one read takes from the tty.
constexpr size_t kReadChunk = 4096;
// How long after a reader's last call bytes that arrive are left to it. The kernel holds them
// meanwhile (a tty buffers far more than arrives in this time at any serial rate).
constexpr milliseconds kReaderActive{20};
// How long a tty that a read found empty is not read again for a call the receive queue has
// already satisfied: what can have arrived since is a handful of bytes at any serial rate, and
// the next call that wants them reads them. It spares a transfer an empty read of the tty
// between a block's last byte and its answer.
constexpr std::chrono::microseconds kFoundEmptyLately{1000};
// The smallest receive queue: a mark cut by the end of a read always needs one byte of room
// beyond the byte being read (see ParityMarkDecoder::InputFor).
constexpr uint16_t kMinReceiveQueue = 2;

// The whole milliseconds from now to `until`, rounded up so a wait does not end just short.
int MillisecondsUntil(SteadyTime until, SteadyTime now) {
  auto left = std::chrono::ceil<milliseconds>(until - now).count();
  return static_cast<int>(std::max<decltype(left)>(left, 0));
}

timespec ToTimespec(SteadyClock::duration d) {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
  if (ns < 0) ns = 0;
  return timespec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

class SerialDevice final : public QueuedDevice {
 public:
  // Takes over fd, whose settings were `original` before it was made raw.
  SerialDevice(int fd, const termios& original, uint16_t inQueue, uint16_t outQueue,
               const DeviceBlock& block)
      : QueuedDevice(std::max(inQueue, kMinReceiveQueue), block),
        fd_(fd),
        original_(original),
        input_signal_(fd, QueuedHandle()),
        tx_(outQueue) {
    serial_icounter_struct count{};
    icount_ = ioctl(fd_, TIOCGICOUNT, &count) == 0;
    if (icount_) last_count_ = count;
    rate_ = ReadLineRate(fd_);
    int lines = 0;
    modem_lines_ = ioctl(fd_, TIOCMGET, &lines) == 0;
    UpdateLineSettings();
    thread_ = std::thread([this] { Run(); });
  }

  ~SerialDevice() override { Close(); }

  int NativeHandle() const override { return fd_; }
  int EventHandle() override { return input_signal_.Handle(); }

  void Close() override {
    {
      std::lock_guard lock(mutex_);
      if (closing_) return;
      closing_ = true;
      close_deadline_ = SteadyClock::now() + kCloseDrainLimit;
    }
    // From here on no call takes the descriptor up again; the driver thread hands over what
    // output it can until the deadline, and waiting readers leave.
    stop_.Raise();
    wake_.Raise();
    thread_.join();
    bool lost;
    {
      std::unique_lock lock(mutex_);
      pollers_left_.wait(lock, [this] { return pollers_ == 0; });
      lost = lost_;
    }
    // Nobody else polls or uses the descriptor now, so closing it cannot hit another thread's
    // descriptor of the same number.
    input_signal_.ForgetDevice();
    if (!lost) {
      DrainTty();
      tcsetattr(fd_, TCSANOW, &original_);
    }
    ioctl(fd_, TIOCNXCL);
    ::close(fd_);  // releases the flock too
  }

  int16_t Read(uint8_t* buf, int16_t n) override {
    std::lock_guard lock(mutex_);
    if (closing_) return 0;
    reader_seen_ = SteadyClock::now();
    const bool held = InputHeld();
    const size_t wanted = static_cast<size_t>(n);
    size_t count = rx_.Pop(buf, wanted);
    // While somebody reads, the reader itself takes what the tty holds (the driver thread
    // stays out of its way, see Run): at once when the queue did not have enough, so a waiting
    // reader gets its bytes without a hand-over between threads, and otherwise whenever a whole
    // chunk fits, so a busy line is read in large pieces rather than one small read per call
    // (but not again right after a read found the tty empty). Both read under the lock, so the
    // order is kept.
    if (count < wanted ||
        (rx_.Room() >= kReadChunk + 1 && reader_seen_ - found_empty_ >= kFoundEmptyLately))
      ReceiveLocked();
    if (count < wanted) count += rx_.Pop(buf + count, wanted - count);
    SignalQueue();
    if (held && !InputHeld()) wake_.Raise();  // the driver thread may take input again
    return static_cast<int16_t>(count);
  }

  int16_t Write(const uint8_t* buf, int16_t n) override {
    std::lock_guard lock(mutex_);
    if (closing_) return 0;
    // The call takes as many bytes as the transmit queue has room for. With nothing queued
    // before them they go to the tty at once; only what it cannot take now waits in the queue
    // for the driver thread.
    const size_t accepted = std::min(static_cast<size_t>(n), tx_.Room());
    // A lost device sends nothing; its loss has been reported, the bytes go nowhere.
    if (lost_) return static_cast<int16_t>(accepted);
    size_t direct = 0;
    if (tx_.Empty() && accepted > 0) {
      ssize_t written = ::write(fd_, buf, accepted);
      if (written >= 0) {
        direct = static_cast<size_t>(written);
      } else if (!IsTransientError(errno)) {
        MarkLost();
        return static_cast<int16_t>(accepted);
      }
    }
    size_t queued = tx_.Push(buf + direct, accepted - direct);
    if (queued > 0) wake_.Raise();
    return static_cast<int16_t>(direct + queued);
  }

  int16_t SetState(const DeviceBlock& dcb) override {
    std::lock_guard lock(mutex_);
    if (closing_) return IE_BADID;
    // DCB_RATE_OTHER keeps the rate the port runs at.
    return ApplyLocked(dcb, dcb.BaudRate == DCB_RATE_OTHER ? rate_ : BitsPerSecond(dcb.BaudRate));
  }

  int16_t SetRate(uint32_t bitsPerSecond) override {
    std::lock_guard lock(mutex_);
    if (closing_) return IE_BADID;
    DeviceBlock block = block_;
    block.BaudRate = RateField(bitsPerSecond);
    return ApplyLocked(block, bitsPerSecond);
  }

  uint32_t Rate() override {
    std::lock_guard lock(mutex_);
    return rate_;
  }

  bool HasModemLines() override { return modem_lines_; }

  int16_t SetBreak(bool on) override {
    std::lock_guard lock(mutex_);
    if (closing_) return IE_BADID;
    if (lost_) return -1;
    // A pseudo-terminal has no line to hold: the kernel takes the request and does nothing.
    return ioctl(fd_, on ? TIOCSBRK : TIOCCBRK) == 0 ? 0 : -1;
  }

  // Called with mutex_ held: the block's settings at `rate` on the tty, or nothing of them
  // and an IE_ code. A rate without a termios constant goes to the tty as one of its own; a
  // driver that picks another rate than the one asked for, without failing, counts as
  // refusing it.
  int16_t ApplyLocked(const DeviceBlock& dcb, uint32_t rate) {
    termios old{};
    if (tcgetattr(fd_, &old) != 0) return IE_HARDWARE;
    const uint32_t old_rate = ReadLineRate(fd_);
    termios wanted = old;
    if (int16_t error = ApplyDeviceBlock(dcb, rate, wanted); error != 0) return error;
    if (tcsetattr(fd_, TCSANOW, &wanted) != 0) return errno == EINVAL ? IE_DEFAULT : IE_HARDWARE;
    const bool other = SpeedForRate(rate) == B0;
    if ((other && !SetOtherRate(fd_, rate)) || ReadLineRate(fd_) != rate) {
      tcsetattr(fd_, TCSANOW, &old);
      if (SpeedForRate(old_rate) == B0 && old_rate != 0) SetOtherRate(fd_, old_rate);
      return IE_BAUDRATE;
    }
    block_ = dcb;
    rate_ = rate;
    speed_before_drop_.reset();  // the new speed raised a dropped DTR
    UpdateLineSettings();
    return 0;
  }

  int32_t Escape(int16_t fn) override {
    struct LineChange {
      unsigned long request;
      int bits;
    };
    std::lock_guard lock(mutex_);
    if (closing_) return IE_BADID;
    LineChange change{};
    switch (fn) {
      case SETDTR:
        change = {TIOCMBIS, TIOCM_DTR};
        break;
      case CLRDTR:
        change = {TIOCMBIC, TIOCM_DTR};
        break;
      case SETRTS:
        change = {TIOCMBIS, TIOCM_RTS};
        break;
      case CLRRTS:
        change = {TIOCMBIC, TIOCM_RTS};
        break;
      case SETXOFF:
        return tcflow(fd_, TCOOFF) == 0 ? 0 : -1;
      case SETXON:
        return tcflow(fd_, TCOON) == 0 ? 0 : -1;
      case RESETDEV:
        return 0;  // a printer function; nothing to do on a serial line
      default:
        return -1;
    }
    if (ioctl(fd_, change.request, &change.bits) == 0) return 0;
    if (errno != ENOTTY && errno != EINVAL) return -1;
    // A pseudo-terminal has no modem lines. DTR goes low there as termios takes it down on a
    // real line, with the output speed 0 until it is raised again, so the far end of the
    // pseudo-terminal sees the hang-up in the line's settings.
    if (fn == CLRDTR || fn == SETDTR) HoldSpeedAtZero(fn == CLRDTR);
    return 0;
  }

  // Sets the output speed to 0 (hold) or back to what it was before (release). Runs with the
  // mutex held.
  void HoldSpeedAtZero(bool hold) {
    termios t{};
    if (tcgetattr(fd_, &t) != 0) return;
    if (hold) {
      if (speed_before_drop_ || cfgetospeed(&t) == B0) return;
      speed_before_drop_ = cfgetospeed(&t);
      cfsetospeed(&t, B0);
    } else {
      if (!speed_before_drop_) return;
      cfsetospeed(&t, *speed_before_drop_);
      speed_before_drop_.reset();
    }
    tcsetattr(fd_, TCSANOW, &t);
    // A rate of its own does not survive the speed 0: it is set again.
    if (!hold && SpeedForRate(rate_) == B0 && rate_ != 0) SetOtherRate(fd_, rate_);
  }

  int16_t ModemStatus(uint16_t* status) override {
    std::lock_guard lock(mutex_);
    *status = 0;
    int lines = 0;
    if (closing_ || lost_ || ioctl(fd_, TIOCMGET, &lines) != 0) return 0;  // a pty has none
    if (lines & TIOCM_CTS) *status |= MS_CTS_ON;
    if (lines & TIOCM_DSR) *status |= MS_DSR_ON;
    if (lines & TIOCM_RI) *status |= MS_RING_ON;
    if (lines & TIOCM_CD) *status |= MS_RLSD_ON;
    return 0;
  }

  bool WaitForInput(int32_t microseconds) override {
    std::unique_lock lock(mutex_);
    if (closing_) return false;
    reader_seen_ = SteadyClock::now();
    if (!rx_.Empty() || microseconds <= 0) return !rx_.Empty();
    const SteadyTime deadline = reader_seen_ + std::chrono::microseconds(microseconds);
    for (;;) {
      // Waits on the tty itself, so a waiting reader wakes with the byte's arrival rather
      // than after the driver thread has moved it; on the queue's flag, for bytes another
      // caller queued meanwhile; and on the stop signal of Close. A lost tty is left out (it
      // would report a hang-up at once for ever): the wait then lasts its whole time.
      const bool watch_tty = !lost_ && ReadLimit() > 0;
      const SteadyClock::duration left = deadline - SteadyClock::now();
      if (left <= SteadyClock::duration::zero()) return false;
      const timespec limit = ToTimespec(left);
      pollfd p[3] = {{stop_.fd(), POLLIN, 0}, {QueuedHandle(), POLLIN, 0}, {fd_, POLLIN, 0}};
      ++pollers_;
      lock.unlock();
      const int ready = ::ppoll(p, watch_tty ? 3 : 2, &limit, nullptr);
      lock.lock();
      if (--pollers_ == 0 && closing_) pollers_left_.notify_all();
      if (closing_) return false;
      if (!rx_.Empty()) return true;
      if (ready <= 0 || !watch_tty) continue;  // time-out, signal, or another caller's bytes
      if (p[2].revents & (POLLHUP | POLLERR | POLLNVAL)) {
        MarkLost();
      } else if (p[2].revents & POLLIN) {
        found_empty_ = SteadyTime{};
        return true;  // ReadComm takes the bytes off the tty itself
      }
    }
  }

 private:
  // --- QueuedDevice, called with mutex_ held --------------------------------------------

  // The loss has been told (CE_IOE taken): the event handle rests.
  void ErrorsTakenLocked() override {
    if (lost_) input_signal_.LossTaken();
  }

  // The driver's counters, where it keeps them, tell the line errors since the last call.
  void GatherErrorsLocked() override {
    if (!icount_ || lost_) return;
    serial_icounter_struct count{};
    if (ioctl(fd_, TIOCGICOUNT, &count) != 0) return;
    errors_ |= ErrorsFromCounters(last_count_, count, block_);
    last_count_ = count;
  }

  // The transmit queue and what the tty's own buffer still holds.
  size_t OutQueuedLocked() const override {
    int in_tty = 0;
    if (lost_ || ioctl(fd_, TIOCOUTQ, &in_tty) != 0 || in_tty < 0) in_tty = 0;
    return tx_.Size() + static_cast<size_t>(in_tty);
  }

  // With hardware flow control, output waits while the far end holds CTS low.
  uint8_t HoldStatusLocked() const override {
    int lines = 0;
    if (hardware_flow_ && !tx_.Empty() && ioctl(fd_, TIOCMGET, &lines) == 0 && !(lines & TIOCM_CTS))
      return CSTF_CTSHOLD;
    return 0;
  }

  // Called with mutex_ held.
  void UpdateLineSettings() {
    hardware_flow_ = (block_.Flags1 & DCB_F1_OUTX_CTS_FLOW) || (block_.Flags2 & DCB_F2_RTS_FLOW);
  }

  // Called with mutex_ held: how many raw bytes one read may take. Never more than the
  // receive queue has room for once they are decoded, so no byte the kernel still holds is
  // thrown away.
  size_t ReadLimit() const { return std::min(kReadChunk, decoder_.InputFor(rx_.Room())); }

  // Called with mutex_ held: the receive queue is full, and the tty keeps what arrives.
  bool InputHeld() const { return ReadLimit() == 0; }

  // Called with mutex_ held: a reader has called lately or waits on the tty now.
  bool ReaderActive(SteadyTime now) const {
    return pollers_ > 0 || now - reader_seen_ < kReaderActive;
  }

  // Called with mutex_ held when the tty hung up, vanished or refused a write: the loss is
  // reported once as CE_IOE, output waiting for the tty is dropped, and the tty is not read,
  // written or watched again (a hung-up tty reports itself ready at once, for ever).
  void MarkLost() {
    if (lost_) return;
    lost_ = true;
    errors_ |= CE_IOE;
    tx_.Drop(tx_.Size());
    input_signal_.ReportLoss();  // the event handle wakes the program until it takes CE_IOE
    wake_.Raise();               // the driver thread stops watching the tty
  }

  void Run() {
    for (;;) {
      short events = 0;
      int timeout = -1;
      {
        std::lock_guard lock(mutex_);
        const SteadyTime now = SteadyClock::now();
        if (closing_) {
          // Output still queued gets until the deadline; a lost tty takes none.
          if (tx_.Empty() || lost_ || now >= close_deadline_) return;
          events = POLLOUT;
          timeout = MillisecondsUntil(close_deadline_, now);
        } else if (!lost_) {
          if (!tx_.Empty()) events |= POLLOUT;
          if (!InputHeld()) {
            if (now < aside_until_)
              timeout = MillisecondsUntil(aside_until_, now);  // the reader's turn
            else
              events |= POLLIN;
          }
        }
      }
      // The tty is watched only for what the thread wants from it; with nothing to take or to
      // hand over, the thread sleeps on its eventfd alone.
      pollfd fds[2] = {{wake_.fd(), POLLIN, 0}, {fd_, events, 0}};
      const int ready = ::poll(fds, events ? 2 : 1, timeout);
      if (ready <= 0) continue;  // time-out or signal: look again
      if (fds[0].revents & POLLIN) wake_.Clear();
      const short got = events ? fds[1].revents : short{0};
      if (got == 0) continue;
      std::lock_guard lock(mutex_);
      if (got & (POLLHUP | POLLERR | POLLNVAL)) {
        MarkLost();
        continue;
      }
      if (got & POLLIN) {
        const SteadyTime now = SteadyClock::now();
        if (ReaderActive(now)) {
          // The reader takes these itself; waking for every arrival as well would only cost
          // a hand-over. Look again once it has had its time, in case it has stopped reading.
          aside_until_ = (pollers_ > 0 ? now : reader_seen_) + kReaderActive;
          found_empty_ = SteadyTime{};
        } else {
          ReceiveLocked();
          SignalQueue();
        }
      }
      if (got & POLLOUT) TransmitLocked();
    }
  }

  // Called with mutex_ held (the driver thread and a reader both take bytes from the tty, and
  // the lock keeps them in order): one read from the tty into the receive queue.
  void ReceiveLocked() {
    if (lost_) return;
    const size_t limit = ReadLimit();
    if (limit == 0) return;
    ssize_t n = ::read(fd_, raw_.data(), limit);
    if (n < 0) {
      if (!IsTransientError(errno))
        MarkLost();
      else
        found_empty_ = SteadyClock::now();
      return;
    }
    // A read that took less than it could has emptied the tty.
    if (static_cast<size_t>(n) < limit) found_empty_ = SteadyClock::now();
    if (n == 0) {  // a non-blocking raw tty reads nothing only once it has hung up
      MarkLost();
      return;
    }
    data_.clear();
    ReceiveMarks marks = decoder_.Decode(raw_.data(), static_cast<size_t>(n), data_);
    // The driver's counters, where it keeps them, tell the errors; else the marks do.
    if (!icount_) errors_ |= ErrorsFromMarks(marks, block_);
    // The read limit leaves room for every byte; should bytes ever not fit, the loss shows.
    QueueReceived(data_.data(), data_.size());
  }

  // Called with mutex_ held: hands the front of the transmit queue to the tty.
  void TransmitLocked() {
    std::span<const uint8_t> front = tx_.Front();
    if (front.empty() || lost_) return;
    ssize_t n = ::write(fd_, front.data(), front.size());
    if (n < 0) {
      if (!IsTransientError(errno)) MarkLost();
      return;
    }
    tx_.Drop(static_cast<size_t>(n));
  }

  // Gives the tty's own output buffer the rest of the close time to leave, then discards what
  // is left, so close() does not wait on a line that is held.
  void DrainTty() {
    for (;;) {
      int pending = 0;
      if (ioctl(fd_, TIOCOUTQ, &pending) != 0 || pending <= 0) return;
      if (SteadyClock::now() >= close_deadline_) break;
      std::this_thread::sleep_for(milliseconds(5));
    }
    tcflush(fd_, TCOFLUSH);
  }

  const int fd_;
  const termios original_;  // the tty's settings before it was opened, put back at close
  EventFd wake_;            // wakes the driver thread
  EventFd stop_;            // raised once by Close: waiting readers leave
  InputSignal input_signal_;
  std::condition_variable pollers_left_;
  ByteQueue tx_;
  bool hardware_flow_ = false;
  bool icount_ = false;
  bool modem_lines_ = false;  // the tty has modem status lines (TIOCMGET works)
  uint32_t rate_ = 0;         // bits per second, as last applied (or found at open)
  serial_icounter_struct last_count_{};
  bool lost_ = false;                         // the tty hung up, vanished or refused a write
  std::optional<speed_t> speed_before_drop_;  // DTR of a pseudo-terminal is low (HoldSpeedAtZero)
  SteadyTime close_deadline_{};
  SteadyTime reader_seen_{};  // the last Read or WaitForInput
  SteadyTime aside_until_{};  // until then the driver thread leaves arriving bytes to the reader
  SteadyTime found_empty_{};  // the last read that emptied the tty (none since it had input)
  int pollers_ = 0;           // readers inside WaitForInput's poll, using the descriptor
  // The tty's raw bytes and the decoded ones of one read; used under mutex_.
  std::vector<uint8_t> raw_ = std::vector<uint8_t>(kReadChunk);
  std::vector<uint8_t> data_;
  ParityMarkDecoder decoder_;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<CommDevice> OpenSerialDevice(const std::string& label, const std::string& path,
                                             uint16_t inQueue, uint16_t outQueue, int16_t& error) {
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    OpenFailure failure;
    error = DescribeOpenError(err, path, failure);
    RecordOpenFailure(label, std::move(failure));
    return nullptr;
  }
  // What a failure has to undo on the tty before its descriptor goes.
  bool exclusive = false;
  bool made_raw = false;
  termios original{};
  auto fail = [&](int16_t code, const std::string& reason,
                  OpenFailureKind kind = OpenFailureKind::Other) -> std::unique_ptr<CommDevice> {
    RecordOpenFailure(label, kind, reason);
    if (made_raw) tcsetattr(fd, TCSANOW, &original);
    if (exclusive) ioctl(fd, TIOCNXCL);
    ::close(fd);
    error = code;
    return nullptr;
  };
  if (!isatty(fd)) return fail(IE_HARDWARE, "not a serial device", OpenFailureKind::NotSerial);
  // TIOCEXCL keeps other processes out, but not one running as root; the lock tells
  // cooperating programs (and other copies of this one) apart from root too.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
    return fail(IE_OPEN, "in use by another program", OpenFailureKind::InUse);
  if (ioctl(fd, TIOCEXCL) != 0)
    return fail(IE_HARDWARE, std::string("TIOCEXCL: ") + std::strerror(errno));
  exclusive = true;
  // The settings the tty has now are put back when the port closes.
  if (tcgetattr(fd, &original) != 0)
    return fail(IE_HARDWARE, std::string("tcgetattr: ") + std::strerror(errno));
  termios t = original;
  MakeRaw(t);
  made_raw = true;
  if (tcsetattr(fd, TCSANOW, &t) != 0 || tcgetattr(fd, &t) != 0)
    return fail(IE_HARDWARE, std::string("cannot set raw mode: ") + std::strerror(errno));
  tcflush(fd, TCIFLUSH);  // a port opens with empty queues
  try {
    return std::make_unique<SerialDevice>(fd, original, inQueue, outQueue,
                                          DeviceBlockFromTermios(t, inQueue));
  } catch (const std::exception& e) {  // no memory for the queues, no descriptors, no thread
    return fail(IE_MEMORY, e.what());
  }
}

}  // namespace korvane
