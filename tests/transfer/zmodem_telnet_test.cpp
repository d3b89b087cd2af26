// ZMODEM through the built-in modem to inetutils telnetd, with sz and rz run by the host for
// the connection: what telnet does to the bytes (IAC doubling, CR NUL) must not reach the
// files.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/modem/modem_line_fixture.h"
#include "support/telnet_host.h"
#include "support/temp_directory.h"
#include "transfer/download_folder.h"
#include "transfer/lrzsz.h"
#include "transfer/sample_files.h"
#include "transfer/transfer_line.h"
#include "transfer/zmodem_link.h"
#include "transfer/zmodem_receiver.h"
#include "transfer/zmodem_sender.h"

namespace korvane {
namespace {

using namespace testing;  // the modem fixture, its waits

// Bytes with every value, runs of 0xFF (telnet's IAC) and CR followed by NUL and LF.
Bytes TelnetHardBytes(size_t size) {
  Bytes bytes = SampleBytes(size, 17);
  for (size_t i = 0; i + 8 < bytes.size(); i += 97) {
    bytes[i] = 0xFF;
    bytes[i + 1] = 0xFF;
    bytes[i + 2] = '\r';
    bytes[i + 3] = 0;
    bytes[i + 4] = '\r';
    bytes[i + 5] = '\n';
    bytes[i + 6] = '@';
    bytes[i + 7] = '\r';
  }
  return bytes;
}

class ZmodemOverTelnet : public ModemLineTest {
 protected:
  void SetUp() override {
    ModemLineTest::SetUp();
    if (!TelnetHost::Installed(TelnetHost::Server::Inetutils) || !LrzszInstalled())
      GTEST_SKIP() << "telnetd and lrzsz are needed";
  }

  // Dials a host that runs `command` in `folder` for the connection.
  std::unique_ptr<TelnetHost> Dial(const std::string& command, const std::string& folder) {
    TelnetHost::Options options;
    options.command = command;
    options.folder = folder;
    auto host = std::make_unique<TelnetHost>(options);
    EXPECT_TRUE(host->Ok());
    EXPECT_EQ(DialAddress(host->Address(), DCB_RATE_115200), "\r\nCONNECT 115200\r\n");
    return host;
  }
};

TEST_F(ZmodemOverTelnet, SzOnTheHostToTheEngine) {
  TempDirectory remote;
  TempDirectory local;
  const Bytes content = TelnetHardBytes(300000);
  WriteWholeFile(remote.File("host file.bin"), content);
  auto host = Dial("sz 'host file.bin'", remote.Path());
  auto folder = DownloadFolder::Open(local.Path(), ExistingFile::KeepBoth);
  ASSERT_TRUE(folder);
  TransferLine line(static_cast<uint8_t>(port_));
  zmodem::ZmodemLink link(line, std::chrono::seconds(10));
  zmodem::ZmodemReceiver receiver(link, *folder, {}, nullptr);
  EXPECT_EQ(receiver.Run(), zmodem::ZmodemOutcome::Success) << host->ServerLog();
  EXPECT_EQ(ReadWholeFile(local.File("host file.bin")), content);
}

TEST_F(ZmodemOverTelnet, TheEngineToRzOnTheHost) {
  TempDirectory remote;
  TempDirectory local;
  const Bytes content = TelnetHardBytes(300000);
  WriteWholeFile(local.File("upload.bin"), content);
  auto host = Dial("rz", remote.Path());
  TransferLine line(static_cast<uint8_t>(port_));
  zmodem::ZmodemLink link(line, std::chrono::seconds(10));
  zmodem::ZmodemSender sender(link, {}, nullptr);
  EXPECT_EQ(sender.Run({local.File("upload.bin")}), zmodem::ZmodemOutcome::Success)
      << host->ServerLog();
  EXPECT_TRUE(host->WaitForServersGone(kWaitMs));
  EXPECT_EQ(ReadWholeFile(remote.File("upload.bin")), content);
}

}  // namespace
}  // namespace korvane
