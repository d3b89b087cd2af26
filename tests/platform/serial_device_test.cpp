// The comm driver on real pseudo-terminal pairs: the program opens the slave as COM1 and the
// test plays the remote side on the master.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/comm.h"
#include "platform/line_rate.h"
#include "platform/serial_rate.h"
#include "platform/serial_settings.h"
#include "support/comm_configuration_scope.h"

namespace korvane {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr uint16_t kInQueue = 20000;
constexpr uint16_t kOutQueue = 5000;

std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
  return bytes;
}

// The descriptors of this process that are open on the device at path.
int DescriptorsOn(const std::string& path) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (std::filesystem::read_symlink(entry.path(), ec) == path) ++count;
  }
  return count;
}

// The threads of this process.
std::set<pid_t> Threads() {
  std::set<pid_t> threads;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
    threads.insert(static_cast<pid_t>(std::stoi(entry.path().filename().string())));
  return threads;
}

// A line of /proc/self/task/<thread>/status ("voluntary_ctxt_switches:" ...) as a number, or
// -1 when the thread is gone.
long ThreadStatus(pid_t thread, const std::string& key) {
  std::ifstream status("/proc/self/task/" + std::to_string(thread) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
  return -1;
}

// The thread's scheduling state letter ('R' running, 'S' sleeping, ...), 0 when it is gone.
char ThreadState(pid_t thread) {
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t end = text.rfind(')');  // after the thread's name, which may hold anything
  return end == std::string::npos || end + 2 >= text.size() ? '\0' : text[end + 2];
}

bool Readable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, timeoutMs) == 1 && (p.revents & POLLIN);
}

std::string ErrorText() {
  char text[512];
  GetCommErrorText(text, sizeof text);
  return text;
}

class SerialPort : public ::testing::Test {
 protected:
  void SetUp() override { NewLine(); }

  void TearDown() override {
    if (id_ >= 0) CloseComm(id_);
    if (master_ >= 0) ::close(master_);
    ::close(slave_);
  }

  // A fresh pseudo-terminal pair as COM1 (the port on the old one closed first). The test's
  // end is non-blocking, so a peer that writes more than the line takes can give up.
  void NewLine() {
    if (id_ >= 0) CloseComm(id_);
    id_ = -1;
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
    char name[128];
    ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, nullptr), 0);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    path_ = name;
    ports_.SetPort(1, path_);
  }

  int16_t Open() {
    id_ = OpenComm("COM1", kInQueue, kOutQueue);
    return id_;
  }

  // Opens the port and returns its driver thread (the one thread the open started), 0 when
  // the open failed or did not start exactly one.
  pid_t OpenAndFindDriverThread() {
    const std::set<pid_t> before = Threads();
    if (Open() < 0) return 0;
    std::vector<pid_t> started;
    for (pid_t t : Threads())
      if (!before.count(t)) started.push_back(t);
    return started.size() == 1 ? started[0] : 0;
  }

  // Writes all bytes as the line takes them; false when it did not take them within the limit.
  bool PeerWrite(const std::vector<uint8_t>& bytes, milliseconds limit = milliseconds(20000)) {
    size_t done = 0;
    auto deadline = Clock::now() + limit;
    while (done < bytes.size() && Clock::now() < deadline) {
      ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        ADD_FAILURE() << std::strerror(errno);
        return false;
      } else {
        pollfd p{master_, POLLOUT, 0};
        ::poll(&p, 1, 20);
      }
    }
    return done == bytes.size();
  }

  std::vector<uint8_t> PeerRead(size_t n, milliseconds limit = milliseconds(5000)) {
    std::vector<uint8_t> got;
    auto deadline = Clock::now() + limit;
    while (got.size() < n && Clock::now() < deadline) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      uint8_t buf[4096];
      ssize_t k = ::read(master_, buf, std::min(sizeof buf, n - got.size()));
      if (k > 0) got.insert(got.end(), buf, buf + k);
    }
    return got;
  }

  std::vector<uint8_t> PortRead(size_t n, milliseconds limit = milliseconds(5000)) {
    std::vector<uint8_t> got;
    auto deadline = Clock::now() + limit;
    while (got.size() < n && Clock::now() < deadline) {
      uint8_t buf[1000];
      int16_t k = ReadComm(id_, buf, static_cast<int16_t>(std::min(sizeof buf, n - got.size())));
      if (k > 0)
        got.insert(got.end(), buf, buf + k);
      else
        WaitCommInput(id_, 10000);
    }
    return got;
  }

  // Waits until the driver has taken every byte the peer wrote off the tty.
  void WaitUntilDrained() {
    auto deadline = Clock::now() + milliseconds(5000);
    int pending = 1;
    while (Clock::now() < deadline && ioctl(slave_, FIONREAD, &pending) == 0 && pending > 0)
      std::this_thread::sleep_for(milliseconds(5));
    std::this_thread::sleep_for(milliseconds(30));  // the last chunk reaches the queue
  }

  termios PeerTermios() {
    termios t{};
    EXPECT_EQ(tcgetattr(master_, &t), 0);
    return t;
  }

  // The error bits GetCommError reports, gathered until some come or the limit passes.
  int16_t AwaitError(milliseconds limit = milliseconds(2000)) {
    auto deadline = Clock::now() + limit;
    for (;;) {
      int16_t errors = GetCommError(id_, nullptr);
      if (errors != 0 || Clock::now() >= deadline) return errors;
      std::this_thread::sleep_for(milliseconds(5));
    }
  }

  // Waits until the receive queue holds n bytes.
  bool AwaitQueued(size_t n, milliseconds limit = milliseconds(5000)) {
    auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
      ComStat stat{};
      if (GetCommError(id_, &stat) != 0) return false;
      if (stat.cbInQue >= n) return true;
      std::this_thread::sleep_for(milliseconds(5));
    }
    return false;
  }

  testing::CommConfigurationScope ports_;  // COM1 is the pseudo-terminal
  int master_ = -1;
  int slave_ = -1;  // held so the pair lives between opens
  std::string path_;
  int16_t id_ = -1;
};

TEST_F(SerialPort, EveryByteValueTravelsInOrderBothWays) {
  ASSERT_GE(Open(), 0);
  // Every value several times, so 0xFF 0x00 x and 0xFF 0xFF appear as plain data.
  std::vector<uint8_t> bytes;
  for (int round = 0; round < 8; ++round)
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<uint8_t>(b ^ (round * 0x11)));
  bytes.insert(bytes.end(), {0xFF, 0x00, 0x00, 0xFF, 0xFF, '\r', '\n', 0xFF});

  PeerWrite(bytes);
  EXPECT_EQ(PortRead(bytes.size()), bytes);

  size_t sent = 0;
  while (sent < bytes.size()) {
    int16_t n = WriteComm(id_, bytes.data() + sent, static_cast<int16_t>(bytes.size() - sent));
    ASSERT_GE(n, 0);
    sent += static_cast<size_t>(n);
  }
  EXPECT_EQ(PeerRead(bytes.size()), bytes);

  ComStat stat{};
  EXPECT_EQ(GetCommError(id_, &stat), 0);
}

TEST_F(SerialPort, OpensRawAndOnlyOnce) {
  ASSERT_GE(Open(), 0);
  termios t = PeerTermios();
  EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(t.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF), 0u);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_NE(t.c_cflag & CLOCAL, 0u);

  // Root may reopen an exclusive tty; the table still refuses.
  EXPECT_EQ(OpenComm("COM1", kInQueue, kOutQueue), IE_OPEN);
  EXPECT_EQ(OpenComm("com1", kInQueue, kOutQueue), IE_OPEN);

  // Closed, it opens again.
  EXPECT_EQ(CloseComm(id_), 0);
  EXPECT_EQ(CloseComm(id_), IE_BADID);
  id_ = -1;
  EXPECT_GE(Open(), 0);
}

// A failed open gives a negative id, and its reason is kept for the program to show; the
// library itself prints nothing.
TEST_F(SerialPort, OpenFailuresGiveNegativeIdsAndTheReason) {
  int16_t first = OpenComm("COM1", kInQueue, kOutQueue);
  ASSERT_GE(first, 0);
  struct Case {
    const char* name;
    const char* device;  // what COM1 stands for; null: the pseudo-terminal, open already
    int16_t result;
    std::string reason;
  };
  const Case cases[] = {
      {"COM3", nullptr, IE_BADID, "\"COM3\": unknown port name (COM1 or COM2)"},
      {"LPT1", nullptr, IE_BADID, "\"LPT1\": unknown port name (COM1 or COM2)"},
      {"com1", nullptr, IE_OPEN, "com1 (" + path_ + "): already open in this program"},
      {"COM1", "/dev/korvane-no-such-tty", IE_HARDWARE,
       "COM1 (/dev/korvane-no-such-tty): no such device"},
      {"COM1", "/dev/null", IE_HARDWARE, "COM1 (/dev/null): not a serial device"},
  };
  ::testing::internal::CaptureStderr();
  for (const Case& c : cases) {
    ports_.SetPort(1, c.device ? c.device : path_);
    EXPECT_EQ(OpenComm(c.name, kInQueue, kOutQueue), c.result) << c.reason;
    EXPECT_EQ(ErrorText(), c.reason);
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(CloseComm(first), 0);
}

// The reason is cut to fit the caller's buffer and belongs to the thread whose open failed.
TEST_F(SerialPort, ErrorTextIsCutToFitAndKeptPerThread) {
  ports_.SetPort(1, "/dev/korvane-no-such-tty");
  ASSERT_LT(OpenComm("COM1", kInQueue, kOutQueue), 0);
  const std::string reason = "COM1 (/dev/korvane-no-such-tty): no such device";
  EXPECT_EQ(GetCommErrorText(nullptr, 0), static_cast<int16_t>(reason.size()));
  char small[6];
  std::memset(small, 'x', sizeof small);
  EXPECT_EQ(GetCommErrorText(small, sizeof small), static_cast<int16_t>(reason.size()));
  EXPECT_STREQ(small, "COM1 ");

  std::thread other([] {
    char text[16] = "untouched";
    EXPECT_EQ(GetCommErrorText(text, sizeof text), 0);  // nothing failed on this thread yet
    EXPECT_STREQ(text, "");
    EXPECT_EQ(OpenComm("COM9", kInQueue, kOutQueue), IE_BADID);
    EXPECT_EQ(ErrorText(), "\"COM9\": unknown port name (COM1 or COM2)");
  });
  other.join();
  EXPECT_EQ(ErrorText(), reason);
}

// Run as a user outside the tty's group, the open fails and says why: which group to join when
// the device's group may read and write it, and that only its owner may open it otherwise, or
// when that group is root's, which nobody is told to join.
TEST_F(SerialPort, PermissionDeniedSaysWhoMayOpenTheDevice) {
  group* dialout = getgrnam("dialout");
  const gid_t other = dialout != nullptr ? dialout->gr_gid : 20;
  const std::string otherName = dialout != nullptr ? "dialout" : "20";
  const struct {
    mode_t mode;
    gid_t group;
    const char* says;
    const char* neverSays;
  } cases[] = {
      {0660, other, "the user must be in the group", "only its owner"},
      {0660, 0, "only its owner (root) may open the device", "usermod"},
      {0600, other, "only its owner (root) may open the device", "usermod"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " group " + std::to_string(c.group));
    if (chown(path_.c_str(), static_cast<uid_t>(-1), c.group) != 0 ||
        chmod(path_.c_str(), c.mode) != 0) {
      GTEST_SKIP() << "cannot give the tty another group";
    }
    int reason[2], printed[2];
    ASSERT_EQ(pipe(reason), 0);
    ASSERT_EQ(pipe(printed), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      dup2(printed[1], 2);
      if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
      if (OpenComm("COM1", kInQueue, kOutQueue) >= 0) _exit(1);
      std::string text = ErrorText();
      if (::write(reason[1], text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        _exit(4);
      _exit(0);
    }
    ::close(reason[1]);
    ::close(printed[1]);
    auto slurp = [](int fd) {
      std::string all;
      char buf[512];
      for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) all.append(buf, n);
      ::close(fd);
      return all;
    };
    std::string message = slurp(reason[0]);
    std::string stderr_text = slurp(printed[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot change to an unprivileged user";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(message.find("COM1 (" + path_ + "): permission denied"), std::string::npos)
        << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
    EXPECT_EQ(message.find(c.neverSays), std::string::npos) << message;
    if (c.group == other && c.mode == 0660) {
      EXPECT_NE(message.find("\"" + otherName + "\""), std::string::npos) << message;
    }
    EXPECT_EQ(message.find("\"root\""), std::string::npos) << message;
    EXPECT_EQ(stderr_text, "");
  }
}

TEST_F(SerialPort, ReadNeverWaitsAndWaitCommInputWakesOnArrival) {
  ASSERT_GE(Open(), 0);
  uint8_t buf[16];
  auto start = Clock::now();
  EXPECT_EQ(ReadComm(id_, buf, sizeof buf), 0);
  EXPECT_EQ(WaitCommInput(id_, 50000), 0);
  auto waited = Clock::now() - start;
  EXPECT_GE(waited, milliseconds(45));
  EXPECT_LT(waited, milliseconds(1000));

  std::thread peer([this] {
    std::this_thread::sleep_for(milliseconds(50));
    PeerWrite({'x'});
  });
  start = Clock::now();
  EXPECT_EQ(WaitCommInput(id_, 5'000'000), 1);
  EXPECT_LT(Clock::now() - start, milliseconds(2000));
  peer.join();
  EXPECT_EQ(ReadComm(id_, buf, sizeof buf), 1);
  EXPECT_EQ(buf[0], 'x');
}

TEST_F(SerialPort, ReceiveQueueFillsWhileNobodyReads) {
  ASSERT_GE(Open(), 0);
  std::vector<uint8_t> bytes = Pattern(15000);
  PeerWrite(bytes);
  WaitUntilDrained();
  ASSERT_TRUE(AwaitQueued(bytes.size()));  // the driver thread has moved them all
  ComStat stat{};
  EXPECT_EQ(GetCommError(id_, &stat), 0);
  EXPECT_EQ(+stat.cbInQue, 15000);
  EXPECT_EQ(PortRead(bytes.size(), milliseconds(100)), bytes);
}

// Bytes that come faster than the program reads wait in the kernel, which holds the writer
// back, whatever flow control the block asks for: none is lost and no error is reported.
TEST_F(SerialPort, AFloodIntoASlowReaderArrivesWholeInEveryMode) {
  struct Case {
    const char* mode;
    uint8_t flags2;
  };
  for (Case c : {Case{"no flow control", 0}, Case{"RTS/CTS", DCB_F2_RTS_FLOW},
                 Case{"XON/XOFF", DCB_F2_INX}}) {
    SCOPED_TRACE(c.mode);
    ASSERT_GE(Open(), 0);
    DeviceBlock dcb{};
    ASSERT_EQ(GetCommState(id_, &dcb), 0);
    dcb.Flags2 |= c.flags2;
    ASSERT_EQ(SetCommState(&dcb), 0);
    // Every byte value, 0xFF among them: the in-band escapes are cut at read boundaries too.
    std::vector<uint8_t> bytes = Pattern(100000);
    auto peer = std::async(std::launch::async, [&] { return PeerWrite(bytes); });
    std::this_thread::sleep_for(milliseconds(300));  // the queue fills and stays full
    EXPECT_EQ(GetCommError(id_, nullptr), 0);
    EXPECT_EQ(PortRead(bytes.size(), milliseconds(20000)), bytes);
    EXPECT_TRUE(peer.get());
    EXPECT_EQ(GetCommError(id_, nullptr), 0);
    EXPECT_EQ(CloseComm(id_), 0);
    id_ = -1;
  }
}

TEST_F(SerialPort, WriteTakesWhatTheTransmitQueueHoldsAndCloseDrainsIt) {
  ASSERT_GE(Open(), 0);
  std::vector<uint8_t> bytes = Pattern(6000);
  EXPECT_EQ(WriteComm(id_, bytes.data(), static_cast<int16_t>(bytes.size())), kOutQueue);
  std::vector<uint8_t> queued(bytes.begin(), bytes.begin() + kOutQueue);
  EXPECT_EQ(PeerRead(kOutQueue), queued);

  // Output still queued at the close reaches the peer.
  std::vector<uint8_t> tail = Pattern(300);
  EXPECT_EQ(WriteComm(id_, tail.data(), static_cast<int16_t>(tail.size())), 300);
  EXPECT_EQ(CloseComm(id_), 0);
  id_ = -1;
  EXPECT_EQ(PeerRead(tail.size()), tail);
}

TEST_F(SerialPort, SetCommStateAppliesRateAndStopBits) {
  ASSERT_GE(Open(), 0);
  struct Case {
    uint16_t rate;
    speed_t speed;
    uint8_t stop_bits;
    bool cstopb;
  };
  for (Case c : {Case{300, B300, 0, false}, Case{2400, B2400, 2, true}, Case{9600, B9600, 1, true},
                 Case{110, B110, 0, false}, Case{19200, B19200, 0, false},
                 Case{57600, B57600, 2, true}, Case{DCB_RATE_115200, B115200, 0, false}}) {
    DeviceBlock dcb{};
    ASSERT_EQ(GetCommState(id_, &dcb), 0);
    dcb.BaudRate = c.rate;
    dcb.StopBits = c.stop_bits;
    ASSERT_EQ(SetCommState(&dcb), 0) << c.rate;
    termios t = PeerTermios();
    EXPECT_EQ(cfgetospeed(&t), c.speed) << c.rate;
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.cstopb) << c.rate;
  }
}

TEST_F(SerialPort, SetCommStateRejectsBadValuesAndKeepsTheOldState) {
  ASSERT_GE(Open(), 0);
  DeviceBlock good{};
  ASSERT_EQ(GetCommState(id_, &good), 0);
  good.BaudRate = 2400;
  ASSERT_EQ(SetCommState(&good), 0);
  struct Case {
    uint16_t rate;
    uint8_t size, parity, stop;
    int16_t result;
  };
  for (Case c : {Case{0xFF10, 8, 0, 0, IE_BAUDRATE}, Case{0, 8, 0, 0, IE_BAUDRATE},
                 Case{2400, 4, 0, 0, IE_BYTESIZE}, Case{2400, 9, 0, 0, IE_BYTESIZE},
                 Case{2400, 8, 5, 0, IE_DEFAULT}, Case{2400, 8, 0, 3, IE_DEFAULT}}) {
    DeviceBlock bad = good;
    bad.BaudRate = c.rate;
    bad.ByteSize = c.size;
    bad.Parity = c.parity;
    bad.StopBits = c.stop;
    EXPECT_EQ(SetCommState(&bad), c.result) << c.rate << " " << int(c.size);
    DeviceBlock now{};
    ASSERT_EQ(GetCommState(id_, &now), 0);
    EXPECT_EQ(std::memcmp(&now, &good, sizeof now), 0);
    termios t = PeerTermios();
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B2400));
  }
  DeviceBlock stranger = good;
  stranger.Id = 15;  // no port there
  EXPECT_EQ(SetCommState(&stranger), IE_BADID);
}

TEST_F(SerialPort, GetCommStateReportsTheFreshPortAndThenTheBlockAsApplied) {
  ASSERT_GE(Open(), 0);
  DeviceBlock fresh{};
  ASSERT_EQ(GetCommState(id_, &fresh), 0);
  EXPECT_EQ(+fresh.Id, id_);
  termios t = PeerTermios();
  EXPECT_EQ(+fresh.BaudRate, RateField(RateForSpeed(cfgetospeed(&t))));
  EXPECT_EQ(+fresh.ByteSize, 8);
  EXPECT_EQ(+fresh.Parity, 0);
  EXPECT_EQ(+fresh.StopBits, 0);
  EXPECT_EQ(fresh.Flags1 & DCB_F1_BINARY, DCB_F1_BINARY);
  EXPECT_EQ(+fresh.XonChar, 0x11);
  EXPECT_EQ(+fresh.XoffChar, 0x13);

  // A block as KORVANE.PRM keeps it: every byte comes back, also where termios has no place
  // for it (and where a pseudo-terminal cannot keep 7 data bits and parity).
  DeviceBlock stored;
  auto* raw = reinterpret_cast<uint8_t*>(&stored);
  for (size_t i = 0; i < sizeof stored; ++i) raw[i] = static_cast<uint8_t>(0xA0 + i);
  stored.Id = static_cast<uint8_t>(id_);
  stored.BaudRate = 19200;
  stored.ByteSize = 7;
  stored.Parity = 2;
  stored.StopBits = 1;
  stored.Flags1 = DCB_F1_BINARY | DCB_F1_DTR_DISABLE | 0x60;
  stored.Flags2 = DCB_F2_PE_CHAR | 0x80;
  ASSERT_EQ(SetCommState(&stored), 0);
  DeviceBlock back{};
  ASSERT_EQ(GetCommState(id_, &back), 0);
  EXPECT_EQ(std::memcmp(&back, &stored, sizeof back), 0);
  t = PeerTermios();
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B19200));
}

TEST_F(SerialPort, ModemLinesAndBadIds) {
  ASSERT_GE(Open(), 0);
  // A pseudo-terminal has no DTR line: dropping it shows as the speed 0 on the far end, and
  // raising it brings the speed back; a second drop or raise changes nothing.
  const auto speed = [this] {
    termios t = PeerTermios();
    return cfgetospeed(&t);
  };
  const speed_t before = speed();
  ASSERT_NE(before, static_cast<speed_t>(B0));
  EXPECT_EQ(EscapeCommFunction(id_, CLRDTR), 0);
  EXPECT_EQ(EscapeCommFunction(id_, CLRDTR), 0);
  EXPECT_EQ(speed(), static_cast<speed_t>(B0));
  EXPECT_EQ(EscapeCommFunction(id_, SETDTR), 0);
  EXPECT_EQ(EscapeCommFunction(id_, SETDTR), 0);
  EXPECT_EQ(speed(), before);
  for (int16_t fn : {SETDTR, CLRDTR, SETRTS, CLRRTS}) EXPECT_EQ(EscapeCommFunction(id_, fn), 0);
  EXPECT_LT(EscapeCommFunction(id_, 99), 0);
  uint8_t b = 0;
  for (int16_t bad : {int16_t(-1), int16_t(15), int16_t(16), int16_t(999)}) {
    EXPECT_EQ(ReadComm(bad, &b, 1), IE_BADID);
    EXPECT_EQ(WriteComm(bad, &b, 1), IE_BADID);
    EXPECT_EQ(GetCommError(bad, nullptr), IE_BADID);
    EXPECT_EQ(EscapeCommFunction(bad, SETDTR), IE_BADID);
    EXPECT_EQ(WaitCommInput(bad, 0), IE_BADID);
    EXPECT_EQ(CloseComm(bad), IE_BADID);
  }
}

// Any rate up to 4,000,000 bit/s reaches the tty, standard or not: the far end reads it back,
// the block holds it in its field where it fits (else DCB_RATE_OTHER, which SetCommState then
// keeps), and a rate out of range changes nothing. Bytes still travel at every rate.
TEST_F(SerialPort, SetCommRateTakesAnyRateUpToFourMillion) {
  ASSERT_GE(Open(), 0);
  struct Case {
    uint32_t rate;
    uint16_t field;
  };
  for (Case c : {Case{14400, 14400}, Case{250000, DCB_RATE_OTHER}, Case{4000000, DCB_RATE_OTHER},
                 Case{115200, DCB_RATE_115200}, Case{74880, DCB_RATE_OTHER}, Case{1, 1}}) {
    SCOPED_TRACE(c.rate);
    ASSERT_EQ(SetCommRate(id_, c.rate), 0);
    EXPECT_EQ(ReadLineRate(master_), c.rate);
    uint32_t now = 0;
    EXPECT_EQ(GetCommRate(id_, &now), 0);
    EXPECT_EQ(now, c.rate);
    DeviceBlock dcb{};
    ASSERT_EQ(GetCommState(id_, &dcb), 0);
    EXPECT_EQ(+dcb.BaudRate, c.field);
    dcb.StopBits = 2;  // the block's code keeps the rate while the rest changes
    ASSERT_EQ(SetCommState(&dcb), 0);
    EXPECT_EQ(ReadLineRate(master_), c.rate);
    EXPECT_NE(PeerTermios().c_cflag & CSTOPB, 0u);
  }
  for (uint32_t bad : {0u, 4000001u, 0xFFFFFFFFu}) {
    EXPECT_EQ(SetCommRate(id_, bad), IE_BAUDRATE) << bad;
    EXPECT_EQ(ReadLineRate(master_), 1u);
  }
  // A pseudo-terminal has no DTR: the dropped line's speed 0 gives way to the rate of its own.
  ASSERT_EQ(SetCommRate(id_, 250000), 0);
  EXPECT_EQ(EscapeCommFunction(id_, CLRDTR), 0);
  EXPECT_EQ(ReadLineRate(master_), 0u);
  EXPECT_EQ(EscapeCommFunction(id_, SETDTR), 0);
  EXPECT_EQ(ReadLineRate(master_), 250000u);
  const std::vector<uint8_t> bytes = Pattern(300);
  ASSERT_TRUE(PeerWrite(bytes));
  EXPECT_EQ(PortRead(bytes.size()), bytes);
  uint32_t rate = 0;
  EXPECT_EQ(SetCommRate(15, 9600), IE_BADID);
  EXPECT_EQ(GetCommRate(15, &rate), IE_BADID);
}

// Flow control as the block's flags say, in the settings the tty has: RTS/CTS, XON/XOFF with
// the block's characters, or none. A break is taken by a pseudo-terminal without a line to
// hold (the kernel does nothing), and the line works on; it has no modem lines to show.
TEST_F(SerialPort, FlowControlBreakAndModemLinesOnAPseudoTerminal) {
  ASSERT_GE(Open(), 0);
  struct Case {
    uint8_t flags1, flags2;
    tcflag_t cflag, iflag;
  };
  for (Case c : {Case{DCB_F1_OUTX_CTS_FLOW, DCB_F2_RTS_FLOW, CRTSCTS, 0},
                 Case{0, DCB_F2_OUTX | DCB_F2_INX, 0, IXON | IXOFF}, Case{0, 0, 0, 0}}) {
    DeviceBlock dcb{};
    ASSERT_EQ(GetCommState(id_, &dcb), 0);
    dcb.BaudRate = 9600;
    dcb.Flags1 = static_cast<uint8_t>(DCB_F1_BINARY | c.flags1);
    dcb.Flags2 = c.flags2;
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    ASSERT_EQ(SetCommState(&dcb), 0);
    termios applied{};
    ASSERT_EQ(tcgetattr(slave_, &applied), 0);
    EXPECT_EQ(applied.c_cflag & CRTSCTS, c.cflag) << int(c.flags1) << "/" << int(c.flags2);
    EXPECT_EQ(applied.c_iflag & (IXON | IXOFF), c.iflag) << int(c.flags2);
    EXPECT_EQ(applied.c_cc[VSTART], 0x11);
    EXPECT_EQ(applied.c_cc[VSTOP], 0x13);
  }

  EXPECT_EQ(SetCommBreak(id_), 0);
  EXPECT_EQ(ClearCommBreak(id_), 0);
  const std::vector<uint8_t> typed = {'a', 't', '\r'};
  ASSERT_EQ(WriteComm(id_, typed.data(), 3), 3);
  EXPECT_EQ(PeerRead(3), typed);
  EXPECT_EQ(HasCommModemLines(id_), 0);
  uint16_t lines = 0xFFFF;
  EXPECT_EQ(GetCommModemStatus(id_, &lines), 0);
  EXPECT_EQ(lines, 0);
  EXPECT_EQ(SetCommBreak(15), IE_BADID);
  EXPECT_EQ(ClearCommBreak(15), IE_BADID);
  EXPECT_EQ(HasCommModemLines(15), IE_BADID);
}

// Parity is checked only when the block asks for it (fParity); in-band marks stay on for
// framing errors and breaks.
TEST_F(SerialPort, ParityIsCheckedOnlyWhenTheBlockAsksForIt) {
  ASSERT_GE(Open(), 0);
  EXPECT_EQ(PeerTermios().c_iflag & INPCK, 0u);  // a fresh port has no parity
  for (bool check : {true, false}) {
    SCOPED_TRACE(check);
    DeviceBlock dcb{};
    ASSERT_EQ(GetCommState(id_, &dcb), 0);
    dcb.ByteSize = 7;
    dcb.Parity = 2;  // even: a noisy 7E1 line
    dcb.Flags1 =
        static_cast<uint8_t>(check ? dcb.Flags1 | DCB_F1_PARITY : dcb.Flags1 & ~DCB_F1_PARITY);
    ASSERT_EQ(SetCommState(&dcb), 0);
    termios t = PeerTermios();
    EXPECT_EQ((t.c_iflag & INPCK) != 0, check);
    EXPECT_NE(t.c_iflag & PARMRK, 0u);
    EXPECT_EQ(t.c_iflag & (IGNPAR | IGNBRK | BRKINT), 0u);
  }
}

// CloseComm shuts the device down before it returns: a thread waiting for input returns at
// once, the driver thread ends, the descriptor and its locks are gone, and the same device
// opens again straight away.
TEST_F(SerialPort, CloseCommEndsAWaitAndFreesTheDeviceAtOnce) {
  const int descriptors = DescriptorsOn(path_);
  const pid_t driver = OpenAndFindDriverThread();
  ASSERT_NE(driver, 0);

  std::atomic<pid_t> waiter_thread{0};
  auto waiter = std::async(std::launch::async, [&, id = id_] {
    waiter_thread = gettid();
    return WaitCommInput(id, 10'000'000);
  });
  // Until the waiter sleeps inside its wait.
  for (auto deadline = Clock::now() + milliseconds(2000);
       Clock::now() < deadline && (waiter_thread == 0 || ThreadState(waiter_thread) != 'S');)
    std::this_thread::sleep_for(milliseconds(1));
  std::this_thread::sleep_for(milliseconds(20));

  auto start = Clock::now();
  EXPECT_EQ(CloseComm(id_), 0);
  EXPECT_LT(Clock::now() - start, milliseconds(2000));
  const int16_t closed = id_;
  id_ = -1;
  EXPECT_EQ(DescriptorsOn(path_), descriptors);
  // The thread has ended; the kernel may list it for a moment after that.
  for (auto deadline = Clock::now() + milliseconds(2000);
       Clock::now() < deadline && ThreadState(driver) != 0;)
    std::this_thread::sleep_for(milliseconds(1));
  EXPECT_EQ(ThreadState(driver), 0) << "the driver thread still runs";
  ASSERT_EQ(waiter.wait_for(milliseconds(2000)), std::future_status::ready);
  EXPECT_EQ(waiter.get(), 0);
  uint8_t b = 0;
  EXPECT_EQ(ReadComm(closed, &b, 1), IE_BADID);
  EXPECT_EQ(WaitCommInput(closed, 1000), IE_BADID);
  EXPECT_GE(Open(), 0) << ErrorText();
}

// The terminal settings the device had when the port opened are put back when it closes.
TEST_F(SerialPort, CloseRestoresTheSettingsTheDeviceHadAtOpen) {
  termios cooked = PeerTermios();
  cooked.c_iflag |= ICRNL | IXON;
  cooked.c_oflag |= OPOST | ONLCR;
  cooked.c_lflag |= ICANON | ECHO | ISIG;
  cfsetispeed(&cooked, B4800);
  cfsetospeed(&cooked, B4800);
  ASSERT_EQ(tcsetattr(master_, TCSANOW, &cooked), 0);
  const termios before = PeerTermios();

  ASSERT_GE(Open(), 0);
  DeviceBlock dcb{};
  ASSERT_EQ(GetCommState(id_, &dcb), 0);
  dcb.BaudRate = 19200;
  dcb.Flags2 |= DCB_F2_OUTX;
  ASSERT_EQ(SetCommState(&dcb), 0);
  ASSERT_EQ(PeerTermios().c_lflag & ICANON, 0u);  // raw while open
  EXPECT_EQ(CloseComm(id_), 0);
  id_ = -1;

  const termios after = PeerTermios();
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
  EXPECT_EQ(std::memcmp(after.c_cc, before.c_cc, sizeof after.c_cc), 0);
}

// With nothing arriving, the driver thread sleeps however often the program polls: at the
// serial link's pace (every 10 ms) and at a slower one. A byte arrives while the reader reads
// first, as on a line that has just gone quiet.
TEST_F(SerialPort, AnIdlePortLeavesItsDriverThreadAsleep) {
  // Wake-ups allowed in a second of polling: none are expected, a few are slack.
  constexpr long kAllowedWakeUps = 5;
  const pid_t driver = OpenAndFindDriverThread();
  ASSERT_NE(driver, 0);

  for (milliseconds pace : {milliseconds(10), milliseconds(100)}) {
    SCOPED_TRACE(std::to_string(pace.count()) + " ms");
    std::vector<uint8_t> got;
    auto poll_for = [&](milliseconds time) {
      for (auto until = Clock::now() + time; Clock::now() < until;) {
        ComStat stat{};
        uint8_t buf[101];
        EXPECT_EQ(GetCommError(id_, &stat), 0);
        int16_t n = ReadComm(id_, buf, sizeof buf);
        if (n > 0) got.insert(got.end(), buf, buf + n);
        EXPECT_EQ(GetCommError(id_, &stat), 0);
        std::this_thread::sleep_for(pace);
      }
    };
    poll_for(milliseconds(50));
    PeerWrite({'x'});
    poll_for(std::max(milliseconds(300), pace * 3));
    EXPECT_EQ(got, std::vector<uint8_t>{'x'});
    const long start = ThreadStatus(driver, "voluntary_ctxt_switches");
    poll_for(milliseconds(1000));
    EXPECT_LE(ThreadStatus(driver, "voluntary_ctxt_switches") - start, kAllowedWakeUps);
  }
}

// The port's event handle is readable exactly while received bytes wait unread: it wakes a
// watcher for bytes the driver thread has moved while nobody read, and stops once ReadComm has
// taken the last of them, so a level-triggered watcher does not spin.
TEST_F(SerialPort, EventHandleIsReadableWhileReceivedBytesWait) {
  ASSERT_GE(Open(), 0);
  const int handle = GetCommEventHandle(id_);
  ASSERT_GE(handle, 0);
  EXPECT_FALSE(Readable(handle, 100));

  std::vector<uint8_t> bytes = Pattern(3000);
  ASSERT_TRUE(PeerWrite(bytes));
  EXPECT_TRUE(Readable(handle, 2000));
  WaitUntilDrained();
  ASSERT_TRUE(AwaitQueued(bytes.size()));  // the driver thread has moved them all
  std::vector<uint8_t> got;
  while (got.size() < bytes.size()) {
    ASSERT_TRUE(Readable(handle, 0)) << got.size();
    uint8_t buf[101];
    int16_t n = ReadComm(id_, buf, sizeof buf);
    ASSERT_GT(n, 0);
    got.insert(got.end(), buf, buf + n);
  }
  EXPECT_EQ(got, bytes);
  EXPECT_FALSE(Readable(handle, 0));

  // Right after a read, while the reader counts as active, a new byte wakes the watcher too.
  ASSERT_TRUE(PeerWrite({'y'}));
  EXPECT_TRUE(Readable(handle, 2000));
  EXPECT_EQ(PortRead(1), std::vector<uint8_t>{'y'});
  EXPECT_FALSE(Readable(handle, 0));

  for (int16_t bad : {int16_t(-1), int16_t(15), int16_t(16)})
    EXPECT_EQ(GetCommEventHandle(bad), IE_BADID);
}

// A peer that goes away is a line error, reported once (the program's poll shows it and stops
// using the port), whatever the port was doing: nothing stays queued for output, writes are
// taken and dropped, and the event handle wakes the program for it but does not stay readable.
TEST_F(SerialPort, AHangUpIsReportedOnceAsAnIoError) {
  struct Case {
    const char* what;
    bool hold_output;  // the peer stopped reading: the transmit queue waits for the tty
  };
  for (Case c : {Case{"idle line", false}, Case{"output held", true}}) {
    SCOPED_TRACE(c.what);
    NewLine();
    ASSERT_GE(Open(), 0);
    if (c.hold_output) {
      std::vector<uint8_t> chunk = Pattern(kOutQueue);
      for (int i = 0; i < 1000; ++i)
        if (WriteComm(id_, chunk.data(), static_cast<int16_t>(chunk.size())) < kOutQueue) break;
      ComStat stat{};
      ASSERT_EQ(GetCommError(id_, &stat), 0);
      ASSERT_GT(+stat.cbOutQue, 0);
    }
    ::close(master_);
    master_ = -1;
    // The device sends no byte to say so: the event handle wakes the program for the loss.
    EXPECT_TRUE(Readable(GetCommEventHandle(id_), 5000));
    EXPECT_EQ(AwaitError(), CE_IOE);
    ComStat stat{};
    EXPECT_EQ(GetCommError(id_, &stat), 0);  // once
    EXPECT_EQ(+stat.cbOutQue, 0);
    uint8_t bytes[4] = {1, 2, 3, 4};
    EXPECT_EQ(WriteComm(id_, bytes, sizeof bytes), 4);
    EXPECT_EQ(GetCommError(id_, &stat), 0);
    EXPECT_EQ(+stat.cbOutQue, 0);
    EXPECT_FALSE(Readable(GetCommEventHandle(id_), 0));
  }
}

// A write the device refuses is reported, not turned into queued bytes. With the receive
// queue full the driver thread leaves the tty alone, so here the write is what finds the
// hang-up; the bytes received before it can still be read.
TEST_F(SerialPort, AWriteTheDeviceRefusesIsReported) {
  ASSERT_GE(Open(), 0);
  std::vector<uint8_t> received = Pattern(kInQueue + 1000);
  ASSERT_TRUE(PeerWrite(received));
  ASSERT_TRUE(AwaitQueued(kInQueue));
  ::close(master_);
  master_ = -1;
  uint8_t bytes[4] = {1, 2, 3, 4};
  EXPECT_EQ(WriteComm(id_, bytes, sizeof bytes), 4);
  ComStat stat{};
  EXPECT_EQ(GetCommError(id_, &stat), CE_IOE);
  EXPECT_EQ(+stat.cbOutQue, 0);
  received.resize(kInQueue);  // the kernel dropped the rest with the hang-up
  EXPECT_EQ(PortRead(kInQueue, milliseconds(2000)), received);
  EXPECT_EQ(GetCommError(id_, nullptr), 0);
}

// A hung-up line gives a paced poller nothing to spin on: each wait lasts its whole time.
TEST_F(SerialPort, WaitsOnAHungUpLineLastTheirWholeTime) {
  ASSERT_GE(Open(), 0);
  ::close(master_);
  master_ = -1;
  auto start = Clock::now();
  EXPECT_EQ(WaitCommInput(id_, 200'000), 0);
  auto waited = Clock::now() - start;
  EXPECT_GE(waited, milliseconds(190));
  EXPECT_LT(waited, milliseconds(2000));

  start = Clock::now();
  for (int i = 0; i < 20; ++i) {
    uint8_t buf[16];
    EXPECT_EQ(ReadComm(id_, buf, sizeof buf), 0);
    EXPECT_EQ(WaitCommInput(id_, 50'000), 0);
  }
  EXPECT_GE(Clock::now() - start, milliseconds(800));
  EXPECT_EQ(GetCommError(id_, nullptr), CE_IOE);
}

TEST_F(SerialPort, PeerHangingUpDoesNotBusyTheDriver) {
  ASSERT_GE(Open(), 0);
  PeerWrite({'a', 'b'});
  EXPECT_EQ(PortRead(2), (std::vector<uint8_t>{'a', 'b'}));
  ::close(master_);
  master_ = -1;
  std::clock_t cpu = std::clock();
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_LT(std::clock() - cpu, CLOCKS_PER_SEC / 10);  // resting, not spinning on POLLHUP
  uint8_t buf[4];
  EXPECT_EQ(ReadComm(id_, buf, sizeof buf), 0);
  EXPECT_EQ(WriteComm(id_, buf, sizeof buf), 4);
  EXPECT_EQ(CloseComm(id_), 0);
  id_ = -1;
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// A program dying of a fatal signal closes its port without locks or waiting: the device's
// descriptor goes at once (and with it the device's lock), the entry stays for the end.
TEST_F(SerialPort, CloseAtSignalClosesTheDescriptor) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int before = DescriptorsOn(path_);
    int16_t id = OpenComm("COM1", kInQueue, kOutQueue);
    if (id < 0) _exit(2);
    if (DescriptorsOn(path_) != before + 1) _exit(3);
    if (CloseCommAtSignal(id) != 0) _exit(4);
    if (DescriptorsOn(path_) != before) _exit(5);
    // Only the descriptor is gone; a second call finds nothing to close.
    if (CloseCommAtSignal(id) != IE_BADID) _exit(6);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace korvane
