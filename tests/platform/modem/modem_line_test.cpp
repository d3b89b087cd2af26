// The built-in modem over real sockets: COM1 mapped to "modem" in the environment, a local
// telnet server (or a raw TCP one) as the remote side, and XMODEM through the transfer library
// to lrzsz behind the server.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/comm.h"
#include "platform/modem/modem_line_fixture.h"
#include "platform/modem/telnet_test_server.h"
#include "support/temp_directory.h"
#include "transfer/lrzsz.h"
#include "transfer/paketo.h"
#include "transfer/sample_files.h"

namespace korvane {
namespace {

using namespace testing;  // the fixture, its waits and the option codes
using namespace std::string_literals;

// A port that is no free port: bound but not listening, so a connect is refused.
uint16_t RefusingPort(int& holder) {
  holder = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  if (bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      getsockname(holder, reinterpret_cast<sockaddr*>(&a), &length) != 0)
    return 0;
  return ntohs(a.sin_port);
}

// Each COM name mapped to the modem opens a modem of its own, and only once.
TEST_F(ModemLineTest, EachPortNameHasOneModem) {
  configuration_.devices[1] = "MODEM";
  ports_.Set(configuration_);
  const int16_t com1 = OpenComm("COM1", 1024, 1024);
  const int16_t com2 = OpenComm("COM2", 1024, 1024);
  EXPECT_GE(com1, 0);
  EXPECT_GE(com2, 0);
  EXPECT_EQ(OpenComm("com1", 1024, 1024), IE_OPEN);
  if (com2 >= 0) CloseComm(com2);
  EXPECT_EQ(OpenComm("COM2", 0, 1024), IE_MEMORY);
  if (com1 >= 0) CloseComm(com1);
}

TEST_F(ModemLineTest, DialTalkEscapeReturnAndDropDtr) {
  TelnetTestServer server;
  ASSERT_TRUE(server.Ok());
  ASSERT_EQ(DialServer(server), "\r\nCONNECT 2400\r\n");
  ASSERT_TRUE(server.WaitForClient(kWaitMs));
  EXPECT_TRUE(Carrier());

  // Both ways, with 0xFF and CR NUL in the data.
  server.Send("Login:\xFF\r\0x"s);
  EXPECT_EQ(ReadFor("x"), "Login:\xFF\r\0x"s);
  Write("gast\xFF\r\0"s);
  EXPECT_EQ(server.ReceivedFor("gast\xFF\r\0"s, kWaitMs), "gast\xFF\r\0"s);

  // The negotiation: BINARY both ways and SGA agreed, ECHO taken, the rest refused.
  const std::vector<uint8_t> said = server.Negotiation();
  EXPECT_TRUE(Holds(said, {IAC, WILL, BINARY}));
  EXPECT_TRUE(Holds(said, {IAC, DO, BINARY}));
  EXPECT_TRUE(Holds(said, {IAC, DO, SGA}));
  EXPECT_TRUE(Holds(said, {IAC, DO, ECHO}));
  EXPECT_TRUE(Holds(said, {IAC, WONT, TTYPE}));
  EXPECT_TRUE(Holds(said, {IAC, WONT, NAWS}));
  EXPECT_FALSE(Holds(said, {IAC, WILL, ECHO}));

  // "+++" between guard times: command mode, the connection kept.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  Write("+++");
  EXPECT_EQ(ReadFor("OK\r\n", 5000), "\r\nOK\r\n");
  EXPECT_TRUE(Carrier());
  server.Send("while away");
  Write("ATS12?\r");
  EXPECT_EQ(ReadFor("OK\r\n"), "\r\n050\r\n\r\nOK\r\n") << "the remote side waits";
  Write("ATO\r");
  EXPECT_EQ(ReadFor("away"), "\r\nCONNECT 2400\r\nwhile away");
  Write("back");
  EXPECT_NE(server.ReceivedFor("back", kWaitMs).find("+++back"), std::string::npos);

  // The hang-up command's DTR drop while connected.
  EXPECT_EQ(EscapeCommFunction(port_, CLRDTR), 0);
  EXPECT_EQ(ReadFor("NO CARRIER\r\n"), "\r\nNO CARRIER\r\n");
  EXPECT_TRUE(server.WaitForClientGone(kWaitMs));
  EXPECT_FALSE(Carrier());
  EXPECT_EQ(EscapeCommFunction(port_, SETDTR), 0);
  Write("AT\r");
  EXPECT_EQ(ReadFor("OK\r\n"), "\r\nOK\r\n");
}

TEST_F(ModemLineTest, TheHangUpOfACallWithoutCarrierWorksWhileNobodyReads) {
  // The program's hang-up when it thinks there is no connection: "+++", two seconds of a busy
  // wait that reads nothing, "ATH". The escape must complete on the modem's own time.
  TelnetTestServer server;
  ASSERT_EQ(DialServer(server), "\r\nCONNECT 2400\r\n");
  ASSERT_TRUE(server.WaitForClient(kWaitMs));
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  Write("+++");
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  Write("ATH\r");
  EXPECT_TRUE(server.WaitForClientGone(kWaitMs));
  EXPECT_EQ(server.ReceivedFor("ATH", 0), "+++");
  EXPECT_EQ(ReadFor("OK\r\n\r\nOK\r\n"), "\r\nOK\r\n\r\nOK\r\n");
}

TEST_F(ModemLineTest, TheRemoteSidesCloseComesAfterItsLastBytes) {
  TelnetTestServer server;
  ASSERT_EQ(DialServer(server), "\r\nCONNECT 2400\r\n");
  ASSERT_TRUE(server.WaitForClient(kWaitMs));
  server.Send("Auf Wiedersehen\r\n");
  server.Hangup();
  EXPECT_EQ(ReadFor("NO CARRIER\r\n"), "Auf Wiedersehen\r\n\r\nNO CARRIER\r\n");
  EXPECT_FALSE(Carrier());
}

TEST_F(ModemLineTest, FailedDials) {
  int holder = -1;
  const uint16_t refusing = RefusingPort(holder);
  ASSERT_NE(refusing, 0);
  Open();
  struct Case {
    std::string dial;
    const char* answer;
  };
  const Case cases[] = {
      {"ATDT 127.0.0.1:" + std::to_string(refusing) + "\r", "\r\nBUSY\r\n"},
      {"ATDT no-such-host.invalid\r", "\r\nNO DIALTONE\r\n"},
      {"ATDT 1234\r", "\r\nNO DIALTONE\r\n"},  // not in the book
  };
  for (const Case& c : cases) {
    Write(c.dial);
    EXPECT_EQ(ReadResult(), c.answer) << c.dial;
    EXPECT_FALSE(Carrier());
  }
  ::close(holder);
}

TEST_F(ModemLineTest, WithoutADescriptorLeftADialAnswersNoDialtoneAtOnce) {
  int holder = -1;
  const uint16_t refusing = RefusingPort(holder);
  ASSERT_NE(refusing, 0);
  Open();
  const std::string dial = "ATDT 127.0.0.1:" + std::to_string(refusing) + "\r";
  Write(dial);
  ASSERT_EQ(ReadResult(), "\r\nBUSY\r\n");
  // No descriptor can be made from now on, as in a program that has used them all up.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit none = saved;
  none.rlim_cur = 0;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
  const auto start = Clock::now();
  Write(dial);
  const std::string answer = ReadResult();
  const auto took = Clock::now() - start;
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(answer, "\r\nNO DIALTONE\r\n");
  EXPECT_LT(took, std::chrono::seconds(5)) << "the dial does not wait for its time-out";
  EXPECT_FALSE(Carrier());
  Write("AT\r");
  EXPECT_EQ(ReadFor("OK\r\n"), "\r\nOK\r\n") << "the modem takes commands again";
  ::close(holder);
}

TEST_F(ModemLineTest, AKeyGivesUpTheDialAndNoConnectionIsLeft) {
  TelnetTestServer server;
  Open();
  Write("ATDT 127.0.0.1:" + std::to_string(server.Port()) + "\r");
  Write("x");
  EXPECT_EQ(ReadFor("NO CARRIER\r\n"), "\r\nNO CARRIER\r\n");
  // Whether or not the connect was through when the key came, it does not stay.
  EXPECT_EQ(ReadAll(500), "");
  if (server.Connections() > 0) {
    EXPECT_TRUE(server.WaitForClientGone(kWaitMs));
  }
  EXPECT_FALSE(Carrier());
  Write("AT\r");
  EXPECT_EQ(ReadFor("OK\r\n"), "\r\nOK\r\n");
}

TEST_F(ModemLineTest, RawTcpAndIpv6) {
  TelnetTestServer raw(TelnetTestServer::Kind::Raw);
  Open(9600);
  Write("ATDT tcp:localhost:" + std::to_string(raw.Port()) + "\r");
  ASSERT_EQ(ReadResult(), "\r\nCONNECT 9600\r\n");
  ASSERT_TRUE(raw.WaitForClient(kWaitMs));
  Write(std::string("\xFF\r\0", 3));
  EXPECT_EQ(raw.ReceivedFor(std::string("\xFF\r\0", 3), kWaitMs), std::string("\xFF\r\0", 3))
      << "no telnet: nothing escaped, nothing negotiated";
  raw.Send(std::string("\xFF\xFF\r\0", 4));
  EXPECT_EQ(ReadFor(std::string("\r\0", 2)), std::string("\xFF\xFF\r\0", 4));
  EscapeCommFunction(port_, CLRDTR);
  EXPECT_EQ(ReadFor("NO CARRIER\r\n"), "\r\nNO CARRIER\r\n");
  EscapeCommFunction(port_, SETDTR);

  TelnetTestServer v6(TelnetTestServer::Kind::Telnet, AF_INET6);
  if (!v6.Ok()) GTEST_SKIP() << "no IPv6 loopback here";
  Write("ATDT [::1]:" + std::to_string(v6.Port()) + "\r");
  EXPECT_EQ(ReadResult(), "\r\nCONNECT 9600\r\n");
  EXPECT_TRUE(v6.WaitForClient(kWaitMs));
}

TEST_F(ModemLineTest, AServerThatNeverStopsIsHeldBackAndNothingIsLost) {
  TelnetTestServer server(TelnetTestServer::Kind::Raw);
  configuration_.modem.numbers["7"] = "tcp:127.0.0.1:" + std::to_string(server.Port());
  Open();
  Write("ATDT7\r");
  ASSERT_EQ(ReadResult(), "\r\nCONNECT 2400\r\n");
  ASSERT_TRUE(server.WaitForClient(kWaitMs));
  // Nobody reads the port: the receive queue fills, then the modem stops taking.
  constexpr size_t kFlood = size_t{256} << 20;
  const size_t taken = server.Flood(kFlood, 2000);
  EXPECT_LT(taken, kFlood);
  ComStat stat{};
  EXPECT_EQ(GetCommError(port_, &stat), 0) << "no overrun: the line was held back";
  const uint16_t queued = stat.cbInQue;
  EXPECT_LE(queued, 20000);
  // Everything taken arrives, in order.
  size_t checked = 0;
  const auto until = Clock::now() + std::chrono::seconds(60);
  while (checked < taken && Clock::now() < until) {
    uint8_t buf[101];
    const int16_t n = ReadComm(port_, buf, sizeof buf);
    if (n <= 0) {
      WaitCommInput(port_, 20000);
      continue;
    }
    for (int16_t i = 0; i < n; ++i, ++checked)
      ASSERT_EQ(buf[i], static_cast<uint8_t>(checked % 251)) << checked;
  }
  EXPECT_EQ(checked, taken);
}

TEST_F(ModemLineTest, PacingDeliversAtThePortsRate) {
  configuration_.modem.pace = true;
  TelnetTestServer server;
  ASSERT_EQ(DialServer(server, 9600), "\r\nCONNECT 9600\r\n");
  ASSERT_TRUE(server.WaitForClient(kWaitMs));
  const std::string text(1920, 'p');  // two seconds at 960 bytes a second
  const auto start = Clock::now();
  server.Send(text + "!");
  EXPECT_EQ(ReadFor("!", 30000), text + "!");
  // Only the lower bound: a slow machine makes it longer, never shorter.
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1500));
}

TEST_F(ModemLineTest, PacingSendsAtThePortsRate) {
  configuration_.modem.pace = true;
  TelnetTestServer server;
  ASSERT_EQ(DialServer(server, 9600), "\r\nCONNECT 9600\r\n");
  ASSERT_TRUE(server.WaitForClient(kWaitMs));
  const std::string text = std::string(1920, 'u') + "!";  // two seconds at 960 bytes a second
  const auto start = Clock::now();
  Write(text);
  ComStat stat{};
  GetCommError(port_, &stat);
  const uint16_t waiting = stat.cbOutQue;  // (a packed field: copied before it is compared)
  EXPECT_GT(waiting, 1000) << "the transmit queue holds what waits for the line";
  EXPECT_EQ(server.ReceivedFor(text, 30000), text);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1500));
  GetCommError(port_, &stat);
  const uint16_t left = stat.cbOutQue;
  EXPECT_EQ(left, 0);
}

// XMODEM through the library over telnet to lrzsz behind the server, both ways; the files are
// full of 0xFF and CR NUL, which telnet must carry unchanged.
std::vector<uint8_t> AwkwardFile(size_t blocks) {
  std::vector<uint8_t> bytes = testing::SampleBytes(blocks * 128, 7);
  for (size_t i = 0; i + 3 < bytes.size(); i += 37) {
    bytes[i] = 0xFF;
    bytes[i + 1] = 0xFF;
    bytes[i + 2] = '\r';
    bytes[i + 3] = 0;
  }
  return bytes;
}

TEST_F(ModemLineTest, XmodemBothWaysOverTelnet) {
  if (!testing::LrzszInstalled()) GTEST_SKIP() << "sx and rx are needed";
  TelnetTestServer server;
  // 115200 bit/s, which the block holds as a code, is reported as the rate it stands for.
  ASSERT_EQ(DialServer(server, DCB_RATE_115200), "\r\nCONNECT 115200\r\n");
  ASSERT_TRUE(server.WaitForClient(kWaitMs));
  testing::TempDirectory files;

  const std::vector<uint8_t> up = AwkwardFile(200);
  testing::WriteWholeFile(files.File("up.bin"), up);
  server.RunBehind({"rx", "-c", "received.bin"}, files.Path());
  EXPECT_EQ(TRANSFER(files.File("up.bin").c_str(), static_cast<uint8_t>(port_), 1, 0, nullptr),
            PAKETO_SUCCESS);
  ASSERT_TRUE(server.Program()->Wait(kWaitMs));
  EXPECT_EQ(server.Program()->ExitCode(), 0) << server.Program()->Log();
  EXPECT_EQ(testing::ReadWholeFile(files.File("received.bin")), up);

  const std::vector<uint8_t> down = AwkwardFile(150);
  testing::WriteWholeFile(files.File("down.bin"), down);
  server.RunBehind({"sx", "down.bin"}, files.Path());
  EXPECT_EQ(TRANSFER(files.File("got.bin").c_str(), static_cast<uint8_t>(port_), 0, 0, nullptr),
            PAKETO_SUCCESS);
  ASSERT_TRUE(server.Program()->Wait(kWaitMs));
  EXPECT_EQ(server.Program()->ExitCode(), 0) << server.Program()->Log();
  EXPECT_EQ(testing::ReadWholeFile(files.File("got.bin")), down);

  EscapeCommFunction(port_, CLRDTR);
  EXPECT_EQ(ReadFor("NO CARRIER\r\n"), "\r\nNO CARRIER\r\n");
  EXPECT_TRUE(server.WaitForClientGone(kWaitMs));
}

TEST_F(ModemLineTest, AnXmodemUploadIsPacedAtTheLinesRate) {
  if (!testing::LrzszInstalled()) GTEST_SKIP() << "sx and rx are needed";
  configuration_.modem.pace = true;
  TelnetTestServer server;
  ASSERT_EQ(DialServer(server, 2400), "\r\nCONNECT 2400\r\n");
  ASSERT_TRUE(server.WaitForClient(kWaitMs));
  testing::TempDirectory files;
  const std::vector<uint8_t> up = AwkwardFile(4);  // 4 blocks of 133 bytes: 2.2 s at 240 B/s
  testing::WriteWholeFile(files.File("up.bin"), up);
  server.RunBehind({"rx", "-c", "received.bin"}, files.Path());
  const auto start = Clock::now();
  EXPECT_EQ(TRANSFER(files.File("up.bin").c_str(), static_cast<uint8_t>(port_), 1, 0, nullptr),
            PAKETO_SUCCESS);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(2000));
  ASSERT_TRUE(server.Program()->Wait(kWaitMs));
  EXPECT_EQ(testing::ReadWholeFile(files.File("received.bin")), up);
}

}  // namespace
}  // namespace korvane
