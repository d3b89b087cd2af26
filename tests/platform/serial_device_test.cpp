// The comm driver on real pseudo-terminal pairs: the program opens the slave as COM1 and the
// test plays the remote side on the master.

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/comm.h"
#include "platform/profile.h"
#include "platform/program_paths.h"
#include "platform/serial_device.h"
#include "platform/serial_settings.h"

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

class SerialPort : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[128];
    ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, nullptr), 0);
    path_ = name;
    setenv("KORVANE_COM1", path_.c_str(), 1);
  }

  void TearDown() override {
    if (id_ >= 0) CloseComm(id_);
    unsetenv("KORVANE_COM1");
    ::close(master_);
    ::close(slave_);
  }

  int16_t Open() {
    id_ = OpenComm("COM1", kInQueue, kOutQueue);
    return id_;
  }

  void PeerWrite(const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
      ASSERT_GT(n, 0) << std::strerror(errno);
      done += static_cast<size_t>(n);
    }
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

TEST_F(SerialPort, OpenFailuresGiveNegativeIds) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(OpenComm("COM3", kInQueue, kOutQueue), IE_BADID);
  EXPECT_EQ(OpenComm("LPT1", kInQueue, kOutQueue), IE_BADID);
  setenv("KORVANE_COM1", "/dev/korvane-no-such-tty", 1);
  EXPECT_LT(OpenComm("COM1", kInQueue, kOutQueue), 0);
  setenv("KORVANE_COM1", "/dev/null", 1);  // there, but not a serial device
  EXPECT_LT(OpenComm("COM1", kInQueue, kOutQueue), 0);
  std::string messages = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(messages.find("COM1 (/dev/korvane-no-such-tty): no such device"), std::string::npos)
      << messages;
  EXPECT_NE(messages.find("/dev/null"), std::string::npos) << messages;
}

// Run as a user outside the tty's group, the open fails and says which group to join.
TEST_F(SerialPort, PermissionDeniedNamesTheOwningGroup) {
  struct stat st{};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  ASSERT_EQ(chmod(path_.c_str(), 0660), 0);
  group* owner = getgrgid(st.st_gid);
  ASSERT_NE(owner, nullptr);
  std::string expected = std::string("group \"") + owner->gr_name + "\"";

  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(out[1], 2);
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    _exit(OpenComm("COM1", kInQueue, kOutQueue) < 0 ? 0 : 1);
  }
  ::close(out[1]);
  std::string message;
  char buf[512];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) message.append(buf, n);
  ::close(out[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot change to an unprivileged user";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(message.find("COM1 (" + path_ + "): permission denied"), std::string::npos) << message;
  EXPECT_NE(message.find(expected), std::string::npos) << message;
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
  ComStat stat{};
  EXPECT_EQ(GetCommError(id_, &stat), 0);
  EXPECT_EQ(+stat.cbInQue, 15000);
  EXPECT_EQ(PortRead(bytes.size(), milliseconds(100)), bytes);
}

TEST_F(SerialPort, OverflowDropsTheLaterBytesAndSetsRxOver) {
  ASSERT_GE(Open(), 0);
  std::vector<uint8_t> bytes = Pattern(26000);
  PeerWrite(bytes);
  WaitUntilDrained();
  ComStat stat{};
  EXPECT_EQ(GetCommError(id_, &stat), CE_RXOVER);
  EXPECT_EQ(+stat.cbInQue, kInQueue);
  EXPECT_EQ(GetCommError(id_, &stat), 0);  // cleared by the first call
  std::vector<uint8_t> first(bytes.begin(), bytes.begin() + kInQueue);
  EXPECT_EQ(PortRead(kInQueue, milliseconds(100)), first);
}

TEST_F(SerialPort, InputFlowControlHoldsTheSenderInsteadOfDropping) {
  ASSERT_GE(Open(), 0);
  DeviceBlock dcb{};
  ASSERT_EQ(GetCommState(id_, &dcb), 0);
  dcb.Flags2 |= DCB_F2_RTS_FLOW;
  ASSERT_EQ(SetCommState(&dcb), 0);
  std::vector<uint8_t> bytes = Pattern(40000);
  std::thread peer([&] { PeerWrite(bytes); });
  std::this_thread::sleep_for(milliseconds(200));  // the queue fills and stays full
  EXPECT_EQ(PortRead(bytes.size(), milliseconds(10000)), bytes);
  peer.join();
  EXPECT_EQ(GetCommError(id_, nullptr), 0);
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
                 Case{57600, B57600, 2, true}}) {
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
  for (Case c : {Case{2401, 8, 0, 0, IE_BAUDRATE}, Case{0, 8, 0, 0, IE_BAUDRATE},
                 Case{14400, 8, 0, 0, IE_BAUDRATE}, Case{2400, 4, 0, 0, IE_BYTESIZE},
                 Case{2400, 9, 0, 0, IE_BYTESIZE}, Case{2400, 8, 5, 0, IE_DEFAULT},
                 Case{2400, 8, 0, 3, IE_DEFAULT}}) {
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
  EXPECT_EQ(+fresh.BaudRate, RateForSpeed(cfgetospeed(&t)));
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

TEST(PortNames, EnvironmentThenProfileThenDefault) {
  namespace fs = std::filesystem;
  fs::path home = fs::temp_directory_path() / ("korvane-names-" + std::to_string(getpid()));
  fs::create_directories(home);
  setenv("KORVANE_HOME", home.c_str(), 1);
  unsetenv("KORVANE_COM1");
  unsetenv("KORVANE_COM2");

  EXPECT_EQ(CommDevicePath("COM1"), "/dev/ttyS0");  // no profile yet
  EXPECT_EQ(CommDevicePath("com2"), "/dev/ttyS1");
  ASSERT_TRUE(WriteProfileString("Schnittstellen", "COM2", "/dev/ttyUSB0", ProfilePath()));
  EXPECT_EQ(CommDevicePath("COM1"), "/dev/ttyS0");
  EXPECT_EQ(CommDevicePath("COM2"), "/dev/ttyUSB0");
  setenv("KORVANE_COM2", "/dev/pts/77", 1);
  EXPECT_EQ(CommDevicePath("COM2"), "/dev/pts/77");
  setenv("KORVANE_COM2", "", 1);  // empty counts as unset
  EXPECT_EQ(CommDevicePath("COM2"), "/dev/ttyUSB0");
  for (const char* other : {"COM3", "COM", "COM10", "LPT1", "/dev/ttyS0", ""})
    EXPECT_EQ(CommDevicePath(other), "") << other;

  unsetenv("KORVANE_COM2");
  unsetenv("KORVANE_HOME");
  fs::remove_all(home);
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// The descriptors of this process that are open on the device at path.
int DescriptorsOn(const std::string& path) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (std::filesystem::read_symlink(entry.path(), ec) == path) ++count;
  }
  return count;
}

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
