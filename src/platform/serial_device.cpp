// The termios serial device behind OpenComm.
//
// Each open port has a driver thread that sleeps in poll() on the tty and on an eventfd. The
// tty wakes it when bytes arrive (and, while the transmit queue holds bytes, when the tty can
// take more); the eventfd wakes it when the program queues bytes to send, when reading frees
// room in a held receive queue, and when the port closes. Received bytes pass through the
// in-band mark decoder into the receive queue; when that queue is full they are dropped and
// CE_RXOVER is set, unless input flow control is on: then the thread stops reading and lets
// the tty hold the sender back.

#include "platform/serial_device.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/byte_queue.h"
#include "platform/comm_table.h"
#include "platform/parity_mark_decoder.h"
#include "platform/profile.h"
#include "platform/program_paths.h"
#include "platform/serial_settings.h"

namespace korvane {
namespace {

using std::chrono::milliseconds;
using SteadyTime = std::chrono::steady_clock::time_point;

// How long closing waits for queued output to leave before the rest is discarded.
constexpr milliseconds kCloseDrainLimit{1000};
// How long the thread rests when the tty reports a hang-up or an error, before it looks again.
constexpr int kErrorBackoffMs = 20;
constexpr size_t kReadChunk = 4096;
// How long after the last read the reader counts as active, and how often the driver thread
// looks meanwhile: at most about 30 ms pass without draining the tty, which holds 4 KB.
constexpr std::chrono::milliseconds kReaderActive{20};
constexpr int kReaderCheckMs = 10;

uint16_t Clamp16(size_t n) { return static_cast<uint16_t>(std::min<size_t>(n, 0xFFFF)); }

void Report(const std::string& device, const std::string& reason) {
  std::fprintf(stderr, "korvane: serial port %s: %s\n", device.c_str(), reason.c_str());
}

std::string GroupOf(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return {};
  std::vector<char> buffer(4096);
  group entry{};
  group* found = nullptr;
  if (getgrgid_r(st.st_gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
    return std::to_string(st.st_gid);
  return found->gr_name;
}

// The reason an open failed, as the user should read it, and the IE_ code it gives.
int16_t DescribeOpenError(int err, const std::string& path, std::string& reason) {
  switch (err) {
    case EACCES:
    case EPERM: {
      std::string group = GroupOf(path);
      if (group.empty()) group = "dialout";
      reason = "permission denied; the user must be in the group \"" + group +
               "\" that owns the device (sudo usermod -aG " + group +
               " $USER, then log in again)";
      return IE_HARDWARE;
    }
    case ENOENT:
      reason = "no such device";
      return IE_HARDWARE;
    case EBUSY:
      reason = "in use by another program";
      return IE_OPEN;
    default:
      reason = std::strerror(err);
      return IE_HARDWARE;
  }
}

class SerialDevice final : public CommDevice {
 public:
  int NativeHandle() const override { return fd_; }

  SerialDevice(int fd, int wake, uint16_t inQueue, uint16_t outQueue, const DeviceBlock& block)
      : fd_(fd), wake_(wake), rx_(inQueue), tx_(outQueue), block_(block) {
    serial_icounter_struct count{};
    icount_ = ioctl(fd_, TIOCGICOUNT, &count) == 0;
    if (icount_) last_count_ = count;
    UpdateLineSettings();
    thread_ = std::thread([this] { Run(); });
  }

  ~SerialDevice() override {
    {
      std::lock_guard lock(mutex_);
      close_deadline_ = std::chrono::steady_clock::now() + kCloseDrainLimit;
      closing_ = true;
    }
    Wake();
    thread_.join();
    DrainTty();
    ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    ::close(wake_);
    if (reader_wake_ >= 0) ::close(reader_wake_);
  }

  int16_t Read(uint8_t* buf, int16_t n) override {
    std::lock_guard lock(mutex_);
    reader_seen_ = std::chrono::steady_clock::now();
    bool held = InputHeld();
    size_t wanted = static_cast<size_t>(n);
    size_t count = rx_.Pop(buf, wanted);
    // While somebody reads, the reader itself takes what the tty holds (the driver thread
    // stays out of its way, see Run): at once when the queue did not have enough, so a waiting
    // reader gets its bytes without a hand-over between threads. Both read under the lock, so
    // the order is kept.
    ReceiveLocked();
    if (count < wanted) count += rx_.Pop(buf + count, wanted - count);
    if (held && count > 0) Wake();
    return static_cast<int16_t>(count);
  }

  int16_t Write(const uint8_t* buf, int16_t n) override {
    std::lock_guard lock(mutex_);
    // The call takes as many bytes as the transmit queue has room for. With nothing queued
    // before them they go to the tty at once; only what it cannot take now waits in the queue
    // for the driver thread.
    size_t accepted = std::min(static_cast<size_t>(n), tx_.Room());
    size_t direct = 0;
    if (tx_.Empty() && !closing_ && accepted > 0) {
      ssize_t written = ::write(fd_, buf, accepted);
      if (written > 0) direct = static_cast<size_t>(written);
    }
    size_t queued = tx_.Push(buf + direct, accepted - direct);
    if (queued > 0) Wake();
    return static_cast<int16_t>(direct + queued);
  }

  int16_t TakeError(ComStat* stat) override {
    std::lock_guard lock(mutex_);
    if (icount_) {
      serial_icounter_struct count{};
      if (ioctl(fd_, TIOCGICOUNT, &count) == 0) {
        if (count.frame != last_count_.frame) errors_ |= CE_FRAME;
        if (count.parity != last_count_.parity) errors_ |= CE_RXPARITY;
        // The line shows a break as a framing error too, and the program knows it as both.
        if (count.brk != last_count_.brk) errors_ |= CE_BREAK | CE_FRAME;
        if (count.overrun != last_count_.overrun || count.buf_overrun != last_count_.buf_overrun)
          errors_ |= CE_OVERRUN;
        last_count_ = count;
      }
    }
    int16_t errors = static_cast<int16_t>(errors_);
    errors_ = 0;
    if (stat) {
      int in_tty = 0;
      if (ioctl(fd_, TIOCOUTQ, &in_tty) != 0 || in_tty < 0) in_tty = 0;
      stat->Status = 0;
      int lines = 0;
      if (hardware_flow_ && !tx_.Empty() && ioctl(fd_, TIOCMGET, &lines) == 0 &&
          !(lines & TIOCM_CTS))
        stat->Status |= CSTF_CTSHOLD;
      stat->cbInQue = Clamp16(rx_.Size());
      stat->cbOutQue = Clamp16(tx_.Size() + static_cast<size_t>(in_tty));
    }
    return errors;
  }

  int16_t GetState(DeviceBlock* dcb) override {
    std::lock_guard lock(mutex_);
    *dcb = block_;
    return 0;
  }

  int16_t SetState(const DeviceBlock& dcb) override {
    termios old{};
    if (tcgetattr(fd_, &old) != 0) return IE_HARDWARE;
    termios wanted = old;
    if (int16_t error = ApplyDeviceBlock(dcb, wanted); error != 0) return error;
    if (tcsetattr(fd_, TCSANOW, &wanted) != 0)
      return errno == EINVAL ? IE_DEFAULT : IE_HARDWARE;
    // A driver that cannot run at the rate picks another one without failing; check.
    termios applied{};
    if (tcgetattr(fd_, &applied) == 0 && cfgetospeed(&applied) != cfgetospeed(&wanted)) {
      tcsetattr(fd_, TCSANOW, &old);
      return IE_BAUDRATE;
    }
    std::lock_guard lock(mutex_);
    block_ = dcb;
    UpdateLineSettings();
    Wake();  // the receive queue may no longer be held, or now be
    return 0;
  }

  int32_t Escape(int16_t fn) override {
    struct LineChange {
      unsigned long request;
      int bits;
    };
    LineChange change{};
    switch (fn) {
      case SETDTR: change = {TIOCMBIS, TIOCM_DTR}; break;
      case CLRDTR: change = {TIOCMBIC, TIOCM_DTR}; break;
      case SETRTS: change = {TIOCMBIS, TIOCM_RTS}; break;
      case CLRRTS: change = {TIOCMBIC, TIOCM_RTS}; break;
      case SETXOFF: return tcflow(fd_, TCOOFF) == 0 ? 0 : -1;
      case SETXON: return tcflow(fd_, TCOON) == 0 ? 0 : -1;
      case RESETDEV: return 0;  // a printer function; nothing to do on a serial line
      default: return -1;
    }
    if (ioctl(fd_, change.request, &change.bits) == 0) return 0;
    // A pseudo-terminal has no modem lines.
    return (errno == ENOTTY || errno == EINVAL) ? 0 : -1;
  }

  bool WaitForInput(int32_t microseconds) override {
    std::unique_lock lock(mutex_);
    reader_seen_ = std::chrono::steady_clock::now();
    if (!rx_.Empty() || microseconds <= 0) return !rx_.Empty();
    if (!InputHeld()) {
      // Wait on the tty itself, so a waiting reader wakes with the byte's arrival rather than
      // after the driver thread has moved it. A hung-up line reports at once; the wait on the
      // queue below then keeps the pace.
      // Bytes the driver thread takes meanwhile are signalled on reader_wake_, so none can
      // slip in between the unlock and the wait.
      reader_waiting_ = true;
      lock.unlock();
      pollfd p[2] = {{fd_, POLLIN, 0}, {reader_wake_, POLLIN, 0}};
      timespec limit{microseconds / 1000000, (microseconds % 1000000) * 1000L};
      int ready = ::ppoll(p, 2, &limit, nullptr);
      lock.lock();
      reader_waiting_ = false;
      if (p[1].revents & POLLIN) {
        uint64_t value;
        [[maybe_unused]] ssize_t n = ::read(reader_wake_, &value, sizeof value);
      }
      if (!rx_.Empty() || (ready > 0 && (p[0].revents & POLLIN))) return true;
      if (ready == 0) return false;
    }
    input_.wait_for(lock, std::chrono::microseconds(microseconds),
                    [this] { return !rx_.Empty(); });
    return !rx_.Empty();
  }

 private:
  // Called with mutex_ held.
  void UpdateLineSettings() {
    parity_ = block_.Parity != 0;
    hardware_flow_ = (block_.Flags1 & DCB_F1_OUTX_CTS_FLOW) || (block_.Flags2 & DCB_F2_RTS_FLOW);
    input_flow_ = hardware_flow_ || (block_.Flags2 & DCB_F2_INX);
  }

  // Called with mutex_ held: the receive queue is full and the tty should hold the sender. One
  // byte stays spare, for the 0xFF a cut escape may still give.
  bool InputHeld() const { return input_flow_ && rx_.Room() <= 1; }

  // Called with mutex_ held: how many raw bytes one read may take. With input flow control no
  // more than the queue has room for, so nothing is dropped.
  size_t ReadLimit() const {
    return input_flow_ ? std::min(kReadChunk, rx_.Room() - 1) : kReadChunk;
  }

  void Wake() {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_, &one, sizeof one);
  }

  void Run() {
    bool resting = false;
    for (;;) {
      bool want_input, want_output;
      int timeout = -1;
      {
        std::lock_guard lock(mutex_);
        want_input = !closing_ && !InputHeld();
        want_output = !tx_.Empty();
        // A reader that keeps calling takes the input itself; waking this thread for every
        // arrival as well would only cost a hand-over. The thread looks again shortly and
        // takes over the draining once the reader has been quiet for a while (a long pause of
        // the program), well before the tty's own buffer can fill.
        if (want_input && std::chrono::steady_clock::now() - reader_seen_ < kReaderActive) {
          want_input = false;
          timeout = kReaderCheckMs;
        }
        if (closing_) {
          auto left = std::chrono::duration_cast<milliseconds>(close_deadline_ -
                                                               std::chrono::steady_clock::now());
          // Output that has nowhere to go (the line hung up) is not waited for.
          if (!want_output || resting || left.count() <= 0) return;
          timeout = static_cast<int>(left.count()) + 1;
        }
      }
      pollfd fds[2] = {{wake_, POLLIN, 0}, {fd_, 0, 0}};
      if (want_input) fds[1].events |= POLLIN;
      if (want_output) fds[1].events |= POLLOUT;
      // While resting after a hang-up, leave the tty out: it would report POLLHUP at once.
      nfds_t count = resting ? 1 : 2;
      if (resting) timeout = timeout < 0 ? kErrorBackoffMs : std::min(timeout, kErrorBackoffMs);
      int ready = ::poll(fds, count, timeout);
      if (ready < 0 && errno != EINTR) resting = true;
      if (ready <= 0) {
        if (ready == 0) resting = false;
        continue;
      }
      if (fds[0].revents & POLLIN) {
        uint64_t value;
        [[maybe_unused]] ssize_t n = ::read(wake_, &value, sizeof value);
      }
      if (count < 2) continue;
      short events = fds[1].revents;
      bool trouble = false;
      if (events & POLLIN) trouble |= !Receive();
      if (events & POLLOUT) trouble |= !Transmit();
      if ((events & (POLLHUP | POLLERR | POLLNVAL)) && !(events & POLLIN)) trouble = true;
      resting = trouble;
    }
  }

  // One read from the tty into the receive queue; false when the tty reported an error or a
  // hang-up.
  bool Receive() {
    std::lock_guard lock(mutex_);
    return ReceiveLocked();
  }

  // Called with mutex_ held (the driver thread and a reader both take bytes from the tty, and
  // the lock keeps them in order).
  bool ReceiveLocked() {
    if (InputHeld()) return true;
    std::vector<uint8_t>& raw = raw_;
    std::vector<uint8_t>& data = data_;
    ssize_t n = ::read(fd_, raw.data(), ReadLimit());
    if (n < 0) return errno == EAGAIN || errno == EINTR;
    if (n == 0) return false;
    data.clear();
    ReceiveMarks marks = decoder_.Decode(raw.data(), static_cast<size_t>(n), data);
    if (!icount_) {
      // Without the driver's counters the marks tell what happened: a marked 0 is a break
      // (or a framing error on a 0 byte), any other marked byte a parity error when the line
      // has parity and a framing error when it has none.
      if (marks.errors) errors_ |= parity_ ? CE_RXPARITY : CE_FRAME;
      if (marks.zeros) errors_ |= CE_FRAME | CE_BREAK;
    }
    size_t queued = rx_.Push(data.data(), data.size());
    if (queued < data.size()) errors_ |= CE_RXOVER;
    if (queued > 0) {
      input_.notify_all();
      if (reader_waiting_) {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(reader_wake_, &one, sizeof one);
      }
    }
    return true;
  }

  // Hands the front of the transmit queue to the tty; false on an error other than a full tty.
  bool Transmit() {
    std::lock_guard lock(mutex_);
    std::span<const uint8_t> front = tx_.Front();
    if (front.empty()) return true;
    ssize_t n = ::write(fd_, front.data(), front.size());
    if (n < 0) return errno == EAGAIN || errno == EINTR;
    tx_.Drop(static_cast<size_t>(n));
    return true;
  }

  // Gives the tty's own output buffer the rest of the close time to leave, then discards what
  // is left, so close() does not wait on a line that is held.
  void DrainTty() {
    for (;;) {
      int pending = 0;
      if (ioctl(fd_, TIOCOUTQ, &pending) != 0 || pending <= 0) return;
      if (std::chrono::steady_clock::now() >= close_deadline_) break;
      std::this_thread::sleep_for(milliseconds(5));
    }
    tcflush(fd_, TCOFLUSH);
  }

  const int fd_;
  const int wake_;
  std::mutex mutex_;
  std::condition_variable input_;
  ByteQueue rx_;
  ByteQueue tx_;
  uint16_t errors_ = 0;
  DeviceBlock block_;
  bool parity_ = false;
  bool hardware_flow_ = false;
  bool input_flow_ = false;
  bool icount_ = false;
  serial_icounter_struct last_count_{};
  bool closing_ = false;
  SteadyTime close_deadline_{};
  SteadyTime reader_seen_{};  // the last Read or WaitForInput
  bool reader_waiting_ = false;
  const int reader_wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  // The tty's raw bytes and the decoded ones of one read; used under mutex_.
  std::vector<uint8_t> raw_ = std::vector<uint8_t>(kReadChunk);
  std::vector<uint8_t> data_;
  ParityMarkDecoder decoder_;
  std::thread thread_;
};

int PortIndex(const std::string& name) {
  if (name.size() != 4) return 0;
  std::string upper;
  for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper == "COM1") return 1;
  if (upper == "COM2") return 2;
  return 0;
}

// The path the table knows a device by: symbolic links resolved, so two names of one device
// count as one.
std::string TablePath(const std::string& path) {
  std::error_code ec;
  auto canonical = std::filesystem::canonical(path, ec);
  return ec ? path : canonical.string();
}

std::unique_ptr<CommDevice> OpenDevice(const std::string& label, const std::string& path,
                                       uint16_t inQueue, uint16_t outQueue, int16_t& error) {
  if (inQueue == 0 || outQueue == 0) {
    Report(label, "a queue size of 0 was asked for");
    error = IE_MEMORY;
    return nullptr;
  }
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    std::string reason;
    error = DescribeOpenError(err, path, reason);
    Report(label, reason);
    return nullptr;
  }
  auto fail = [&](int16_t code, const std::string& reason) -> std::unique_ptr<CommDevice> {
    Report(label, reason);
    ::close(fd);
    error = code;
    return nullptr;
  };
  if (!isatty(fd)) return fail(IE_HARDWARE, "not a serial device");
  // TIOCEXCL keeps other processes out, but not one running as root; the lock tells
  // cooperating programs (and other copies of this one) apart from root too.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
    return fail(IE_OPEN, "in use by another program");
  if (ioctl(fd, TIOCEXCL) != 0)
    return fail(IE_HARDWARE, std::string("TIOCEXCL: ") + std::strerror(errno));
  termios t{};
  if (tcgetattr(fd, &t) != 0)
    return fail(IE_HARDWARE, std::string("tcgetattr: ") + std::strerror(errno));
  MakeRaw(t);
  if (tcsetattr(fd, TCSANOW, &t) != 0 || tcgetattr(fd, &t) != 0)
    return fail(IE_HARDWARE, std::string("cannot set raw mode: ") + std::strerror(errno));
  tcflush(fd, TCIFLUSH);  // a port opens with empty queues
  int wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake < 0) return fail(IE_MEMORY, std::string("eventfd: ") + std::strerror(errno));
  try {
    return std::make_unique<SerialDevice>(fd, wake, inQueue, outQueue,
                                          DeviceBlockFromTermios(t, inQueue));
  } catch (const std::exception& e) {  // no memory for the queues, or no thread
    ::close(wake);
    return fail(IE_MEMORY, e.what());
  }
}

// OpenComm's checks and its open run one at a time, so two opens of one device cannot both
// find it free.
std::mutex open_mutex;

}  // namespace

std::string CommDevicePath(const std::string& name) {
  int index = PortIndex(name);
  if (index == 0) return {};
  std::string port = "COM" + std::to_string(index);
  if (const char* env = std::getenv(("KORVANE_" + port).c_str()); env && *env) return env;
  std::string configured = ReadProfileStringUtf8("Schnittstellen", port, "", ProfilePath());
  if (!configured.empty()) return configured;
  return "/dev/ttyS" + std::to_string(index - 1);
}

std::unique_ptr<CommDevice> OpenSerialDevice(const std::string& path, uint16_t inQueue,
                                             uint16_t outQueue, int16_t& error) {
  return OpenDevice(path, path, inQueue, outQueue, error);
}

}  // namespace korvane

extern "C" int16_t OpenComm(const char* name, uint16_t inQueue, uint16_t outQueue) {
  if (!name) return IE_BADID;
  std::string path = korvane::CommDevicePath(name);
  if (path.empty()) {
    korvane::Report(std::string("\"") + name + "\"", "unknown port name (COM1 or COM2)");
    return IE_BADID;
  }
  std::string label = std::string(name) + " (" + path + ")";
  std::lock_guard lock(korvane::open_mutex);
  std::string key = korvane::TablePath(path);
  if (korvane::IsCommPathOpen(key)) {
    korvane::Report(label, "already open in this program");
    return IE_OPEN;
  }
  int16_t error = 0;
  auto device = korvane::OpenDevice(label, path, inQueue, outQueue, error);
  if (!device) return error;
  int16_t id = korvane::AttachCommDevice(std::move(device), key);
  if (id < 0) korvane::Report(label, "too many ports open");
  return id;
}
