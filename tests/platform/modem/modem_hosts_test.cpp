// The built-in modem against telnet implementations nobody here wrote: inetutils telnetd and
// busybox telnetd with a shell behind them, and ser2net joining a telnet connection to a
// pseudo-terminal. What the hosts agree to shows in the link state; what the shell is told
// (its $TERM, its window size) comes from the modem's answers; a host's urgent data mark
// never shows among the data; XMODEM passes unchanged through ser2net.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/comm.h"
#include "platform/modem/modem_line_fixture.h"
#include "support/ser2net_line.h"
#include "support/telnet_host.h"
#include "support/temp_directory.h"
#include "transfer/lrzsz.h"
#include "transfer/paketo.h"
#include "transfer/sample_files.h"

namespace korvane {
namespace {

using namespace testing;  // the fixture, its waits and the option codes

constexpr const char* kPrompt = "$ ";
constexpr uint16_t kBothWaysBinary = LS_BINARY_SEND | LS_BINARY_RECEIVE;

class ModemHostsTest : public ModemLineTest {
 protected:
  // Runs a command line in the remote shell; what came back up to the next prompt.
  std::string Run(const std::string& line) {
    Write(line + "\r");
    return ReadFor("\r\n" + std::string(kPrompt));
  }
};

TEST_F(ModemHostsTest, AnInetutilsShellIsToldTheTerminalAndEchoesItself) {
  if (!TelnetHost::Installed(TelnetHost::Server::Inetutils)) GTEST_SKIP() << "no telnetd";
  TelnetHost host;
  ASSERT_TRUE(host.Ok());
  configuration_.modem.numbers["5551234"] = host.Address();
  Open();
  ASSERT_EQ(SetCommTerminal(port_, "ANSI", 100, 30), 0);
  Write("ATDT 555-1234\r");
  ASSERT_EQ(ReadResult(), "\r\nCONNECT 2400\r\n");
  ASSERT_NE(ReadFor(kPrompt).find(kPrompt), std::string::npos) << host.ServerLog();

  // telnetd sends binary only while its terminal does no output processing (a shell's does):
  // what it agrees to receive binary is all that is sure.
  constexpr uint16_t kSure = LS_TELNET | LS_REMOTE_ECHO | LS_BINARY_SEND;
  EXPECT_EQ(LinkState() & kSure, kSure);
  // The host echoes the line (once: the modem adds nothing) and runs it.
  EXPECT_EQ(Run("stty size; echo $TERM"), "stty size; echo $TERM\r\n30 100\r\nansi\r\n$ ");
  // A new grid reaches the shell at once.
  ASSERT_EQ(SetCommTerminal(port_, "ANSI", 132, 43), 0);
  EXPECT_EQ(Run("stty size"), "stty size\r\n43 132\r\n$ ");

  // Ctrl-C: the host flushes and marks a DM as urgent data. The mark is no data, and what
  // follows it is kept.
  Write("\x03");
  const std::string interrupted = ReadFor(kPrompt);
  EXPECT_EQ(interrupted.find('\xF2'), std::string::npos) << interrupted;
  EXPECT_NE(interrupted.find("^C"), std::string::npos) << interrupted;
  EXPECT_EQ(Run("echo after"), "echo after\r\nafter\r\n$ ");

  // In command mode the modem echoes, not the host.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  Write("+++");
  EXPECT_EQ(ReadFor("OK\r\n", 5000), "+++\r\nOK\r\n") << "the host's echo, then the modem";
  EXPECT_EQ(LinkState() & (LS_TELNET | LS_REMOTE_ECHO), LS_TELNET);
  EscapeCommFunction(port_, CLRDTR);
  EXPECT_EQ(ReadFor("NO CARRIER\r\n"), "\r\nNO CARRIER\r\n");
  EXPECT_EQ(LinkState(), 0);
  EXPECT_TRUE(host.WaitForServersGone(kWaitMs));
}

TEST_F(ModemHostsTest, AnUntoldPortRefusesTheTerminalsOptions) {
  if (!TelnetHost::Installed(TelnetHost::Server::Inetutils)) GTEST_SKIP() << "no telnetd";
  TelnetHost host;
  ASSERT_TRUE(host.Ok());
  ASSERT_EQ(DialAddress(host.Address()), "\r\nCONNECT 2400\r\n");
  ASSERT_NE(ReadFor(kPrompt).find(kPrompt), std::string::npos) << host.ServerLog();
  // No type and no size reached the host: $TERM is not set from the connection.
  const std::string shown = Run("echo \"[$TERM]\"");
  EXPECT_EQ(shown.find("[ansi]"), std::string::npos) << shown;
  EXPECT_EQ(SetCommTerminal(port_, "no type!", 80, 25), IE_DEFAULT);
  EXPECT_EQ(SetCommTerminal(port_, "DUMB", 0, 25), IE_DEFAULT);
  EXPECT_EQ(SetCommTerminal(port_, nullptr, 0, 0), 0) << "no terminal needs no grid";
}

TEST_F(ModemHostsTest, BusyboxRefusesBinaryAndTheLinkStateSaysSo) {
  if (!TelnetHost::Installed(TelnetHost::Server::Busybox)) GTEST_SKIP() << "no busybox";
  TelnetHost::Options busybox;
  busybox.server = TelnetHost::Server::Busybox;
  TelnetHost host(busybox);
  ASSERT_TRUE(host.Ok());
  ASSERT_EQ(DialAddress(host.Address()), "\r\nCONNECT 2400\r\n");
  ASSERT_NE(ReadFor(kPrompt).find(kPrompt), std::string::npos) << host.ServerLog();
  EXPECT_EQ(Run("echo hi"), "echo hi\r\nhi\r\n$ ");
  EXPECT_EQ(LinkState(), LS_TELNET | LS_REMOTE_ECHO);
}

TEST_F(ModemHostsTest, TheSynchDiscardsOnlyWhatWasStillUnread) {
  // Paced at 19200 bit/s the modem takes the first 4 KB at once and the rest from the socket
  // as the line carries it; the host's Synch then finds most of the text unread.
  configuration_.modem.pace = true;
  TelnetTestServer server;
  ASSERT_EQ(DialServer(server, 19200), "\r\nCONNECT 19200\r\n");
  ASSERT_TRUE(server.WaitForClient(kWaitMs));
  constexpr size_t kText = 100000;
  server.Send(std::string(kText, 'a'));
  server.SendSynch();
  const std::string after = "-- after the mark";
  server.Send(after);
  const std::string got = ReadFor(after, 60000);
  ASSERT_GE(got.size(), after.size());
  EXPECT_EQ(got.substr(got.size() - after.size()), after);
  const size_t kept = got.size() - after.size();
  EXPECT_EQ(got.find_first_not_of('a'), kept) << "only text before the mark, in order";
  EXPECT_GE(kept, 4096u) << "what the modem had taken before the notice is kept";
  EXPECT_LT(kept, kText) << "what was still unread is discarded";
}

TEST_F(ModemHostsTest, XmodemBothWaysThroughSer2net) {
  if (!Ser2netLine::Installed() || !LrzszInstalled()) GTEST_SKIP() << "ser2net and lrzsz";
  Ser2netLine line;
  ASSERT_TRUE(line.Ok()) << line.Log();
  ASSERT_EQ(DialAddress(line.Address(), DCB_RATE_115200), "\r\nCONNECT 115200\r\n");
  // ser2net agrees on binary both ways (and says it echoes: the serial device does).
  for (int i = 0; i < 100 && (LinkState() & kBothWaysBinary) != kBothWaysBinary; ++i)
    WaitCommInput(port_, 10000);
  EXPECT_EQ(LinkState() & kBothWaysBinary, kBothWaysBinary);
  TempDirectory files;

  std::vector<uint8_t> up = SampleBytes(size_t{100} * 128, 3);
  for (size_t i = 0; i + 3 < up.size(); i += 41) {
    up[i] = 0xFF;
    up[i + 1] = '\r';
    up[i + 2] = 0;
  }
  WriteWholeFile(files.File("up.bin"), up);
  {
    LrzszProcess rx({"rx", "-c", "received.bin"}, line.FarEnd(), files.Path());
    EXPECT_EQ(TRANSFER(files.File("up.bin").c_str(), static_cast<uint8_t>(port_), 1, 0, nullptr),
              PAKETO_SUCCESS);
    ASSERT_TRUE(rx.Wait(kWaitMs));
    EXPECT_EQ(rx.ExitCode(), 0) << rx.Log();
  }
  EXPECT_EQ(ReadWholeFile(files.File("received.bin")), up);

  std::vector<uint8_t> down(up.rbegin(), up.rend());
  WriteWholeFile(files.File("down.bin"), down);
  {
    LrzszProcess sx({"sx", "down.bin"}, line.FarEnd(), files.Path());
    EXPECT_EQ(TRANSFER(files.File("got.bin").c_str(), static_cast<uint8_t>(port_), 0, 0, nullptr),
              PAKETO_SUCCESS);
    ASSERT_TRUE(sx.Wait(kWaitMs));
    EXPECT_EQ(sx.ExitCode(), 0) << sx.Log();
  }
  EXPECT_EQ(ReadWholeFile(files.File("got.bin")), down);
}

}  // namespace
}  // namespace korvane
