// The serial link on a real pseudo-terminal pair: the program opens the slave side as COM1
// (or COM2) and the test plays the remote side on the master.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/charset.h"
#include "platform/line_rate.h"
#include "platform/profile.h"
#include "platform/serial_rate.h"
#include "session/session_state.h"
#include "support/comm_configuration_scope.h"
#include "support/recording_menu_items.h"
#include "support/recording_notices.h"
#include "support/recording_script_runner.h"
#include "support/recording_terminal_view.h"
#include "support/scripted_questions.h"
#include "support/temp_directory.h"
#include "terminal/serial_link.h"

namespace korvane {
namespace {

using std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;
using testing::TempDirectory;
using namespace std::string_literals;

class PtyLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[128];
    ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, nullptr), 0);
    ports_.Set({{name, name}, {}});
    link.SetPipeline(&pipeline);
  }
  void TearDown() override {
    link.Store();
    ::close(master_);
    ::close(slave_);
  }

  void PeerWrite(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
      ASSERT_GT(n, 0) << std::strerror(errno);
      done += static_cast<size_t>(n);
    }
  }
  std::string PeerRead(size_t n) {
    std::string got;
    const auto deadline = SteadyClock::now() + milliseconds(5000);
    while (got.size() < n && SteadyClock::now() < deadline) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      char buffer[256];
      const ssize_t r = ::read(master_, buffer, sizeof(buffer));
      if (r > 0) got.append(buffer, static_cast<size_t>(r));
    }
    return got;
  }
  // Polls as the window's timer would until the buffer holds `text` (all its lines joined
  // by carriage returns) or five seconds have passed.
  std::string PollUntil(const std::string& text) {
    const auto deadline = SteadyClock::now() + milliseconds(5000);
    std::string shown;
    while (SteadyClock::now() < deadline) {
      link.Poll();
      shown = Shown();
      if (shown.size() >= text.size()) break;
      std::this_thread::sleep_for(milliseconds(2));
    }
    return shown;
  }
  std::string Shown() const {
    std::string shown;
    for (int16_t i = 0; i < lines.Count(); ++i) {
      if (i > 0) shown.push_back('\r');
      shown += lines.Line(i);
    }
    return shown;
  }
  termios PeerTermios() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }
  void WriteParameterFile(uint16_t baud, int16_t portNumber) {
    DeviceBlock block{};
    block.BaudRate = baud;
    block.ByteSize = 8;
    block.Flags1 = DCB_F1_BINARY;
    std::string bytes = "\xEC\x03";
    bytes.append(reinterpret_cast<const char*>(&block), sizeof(block));
    bytes.push_back(static_cast<char>(portNumber & 0xFF));
    bytes.push_back(static_cast<char>(portNumber >> 8));
    ASSERT_TRUE(TempDirectory::WriteAll(dir.File("KORVANE.PRM"), bytes));
  }

  testing::CommConfigurationScope ports_;  // COM1 and COM2 are the pseudo-terminal
  int master_ = -1;
  int slave_ = -1;
  TempDirectory dir;
  SessionState session;
  testing::RecordingTerminalView view;
  testing::ScriptedQuestions questions;
  testing::RecordingMenuItems menu;
  MenuState menuState{menu};
  testing::RecordingNotices notices;
  SystemClock clock;
  LineBuffer lines{LineBuffer::kTerminalLines, 8};
  SerialLink link{{session, view, questions, menuState, clock, dir.Path()}};
  ReceivedCharPipeline pipeline{session, lines, view, notices, link};
};

TEST_F(PtyLinkTest, OpensRawAt2400EightNoneOneAndStoresTheDefaults) {
  link.Open();
  ASSERT_TRUE(session.PortOpened) << "the pseudo-terminal did not open";
  EXPECT_TRUE(questions.Messages().empty());

  const termios t = PeerTermios();
  EXPECT_EQ(cfgetospeed(&t), B2400);
  EXPECT_EQ(cfgetispeed(&t), B2400);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(t.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | IXON), 0u);

  link.Store();
  const std::string file = TempDirectory::ReadAll(dir.File("KORVANE.PRM"));
  ASSERT_EQ(file.size(), 29u);
  EXPECT_EQ(file.substr(0, 2), "\xEC\x03");
  EXPECT_EQ(file.substr(3, 2), "\x60\x09");  // 2400
}

TEST_F(PtyLinkTest, AFailedOpenNamesTheDeviceAndTheReasonOnStderr) {
  const std::string missing = dir.File("no-such-tty");
  ports_.SetPort(1, missing);
  ::testing::internal::CaptureStderr();
  link.Open();
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(session.PortFailed);
  EXPECT_EQ(said, "korvane: serial port COM1 (" + missing + "): no such device\n");
  ASSERT_EQ(questions.Messages().size(), 1u);  // and the user is told in the message box
}

TEST_F(PtyLinkTest, BytesTravelInOrderBothWays) {
  link.Open();
  ASSERT_TRUE(session.PortOpened);

  PeerWrite("Hallo\0 \a\x84!\rzweite Zeile\r\n"s);
  const std::string expected = "Hallo \xE4!\rzweite Zeile\r";
  EXPECT_EQ(PollUntil(expected), expected);
  EXPECT_EQ(view.beeps, 1);

  const std::string sent = "ATDT 0123\r\x84\xFF";
  link.PortWrite(sent.data(), static_cast<int16_t>(sent.size()));
  EXPECT_EQ(PeerRead(sent.size()), sent);
}

TEST_F(PtyLinkTest, RateFromParameterFileIsAppliedAndKept) {
  WriteParameterFile(19200, 5);
  link.Open();
  ASSERT_TRUE(session.PortOpened);
  EXPECT_EQ(link.PortNumber(), 1);  // COM2
  const termios t = PeerTermios();
  EXPECT_EQ(cfgetospeed(&t), B19200);

  link.Store();
  const std::string file = TempDirectory::ReadAll(dir.File("KORVANE.PRM"));
  ASSERT_EQ(file.size(), 29u);
  EXPECT_EQ(file.substr(3, 2), "\x00\x4B"s);  // 19200
  EXPECT_EQ(file.substr(27), std::string("\x01\x00", 2));
}

TEST_F(PtyLinkTest, QueueHoldsWhatArrivesWhileNothingPolls) {
  link.Open();
  ASSERT_TRUE(session.PortOpened);

  // 15000 bytes arrive during a long wait, in lines of 59 characters.
  std::string sent;
  for (int i = 0; sent.size() < 15000; ++i) {
    sent.push_back(static_cast<char>('!' + i % 90));
    if (i % 60 == 59) sent.back() = '\r';
  }
  PeerWrite(sent);
  const auto deadline = SteadyClock::now() + milliseconds(5000);
  ComStat status{};
  while (SteadyClock::now() < deadline) {
    GetCommError(link.PortId(), &status);
    if (uint16_t{status.cbInQue} == sent.size()) break;
    std::this_thread::sleep_for(milliseconds(5));
  }
  ASSERT_EQ(uint16_t{status.cbInQue}, sent.size());

  EXPECT_EQ(PollUntil(sent), sent);
  EXPECT_FALSE(session.PortFailed);
  EXPECT_TRUE(questions.Messages().empty());
}

// What the command line asks of one run: another port, a device for it and a rate. The run
// gets them; KORVANE.PRM keeps the stored port and rate, and no rate goes to the profile.
TEST_F(PtyLinkTest, TheRunsPortDeviceAndRateAreUsedButNotStored) {
  WriteParameterFile(9600, 0);
  ports_.SetPort(2, dir.File("no-such-device"));
  const std::string profile = dir.File("KORVANE.INI");
  char name[128];
  ASSERT_EQ(ttyname_r(slave_, name, sizeof name), 0);
  RunPortChoice run{1, name, 250000};
  {
    SerialLink local{{session, view, questions, menuState, clock, dir.Path(), &OpenComm, profile,
                      run, &notices}};
    local.Open();
    ASSERT_TRUE(session.PortOpened) << "the run's device did not open";
    EXPECT_TRUE(questions.Messages().empty());
    EXPECT_EQ(local.PortNumber(), 1);
    EXPECT_EQ(ReadLineRate(master_), 250000u);
    local.Store();
  }
  LoadedParameters stored = LoadParameterFile(dir.File("KORVANE.PRM"));
  ASSERT_TRUE(stored.parameters);
  EXPECT_EQ(stored.parameters->PortNumber, 0);
  EXPECT_EQ(+stored.parameters->Block.BaudRate, 9600);
  EXPECT_EQ(ReadProfileString("Schnittstellen", "Baudrate", "", profile), "");
}

// A rate the block's field cannot hold is stored as its code in KORVANE.PRM and as the rate in
// KORVANE.INI, and the next start runs at it again; a rate the field holds leaves no rate in the
// profile.
TEST_F(PtyLinkTest, ARateTheBlockCannotHoldIsKeptInTheProfile) {
  const std::string profile = dir.File("KORVANE.INI");
  for (uint32_t rate : {250000u, 57600u}) {
    SCOPED_TRACE(rate);
    {
      SerialLink local{
          {session, view, questions, menuState, clock, dir.Path(), &OpenComm, profile}};
      local.Open();
      ASSERT_TRUE(session.PortOpened);
      local.SetRate(rate);
      ASSERT_EQ(local.ApplyBlock(), 0);
      EXPECT_EQ(ReadLineRate(master_), rate);
      local.Store();
    }
    LoadedParameters stored = LoadParameterFile(dir.File("KORVANE.PRM"));
    ASSERT_TRUE(stored.parameters);
    EXPECT_EQ(+stored.parameters->Block.BaudRate, RateField(rate));
    EXPECT_EQ(ReadProfileString("Schnittstellen", "Baudrate", "", profile),
              rate == 250000 ? "250000" : "");
    SerialLink again{{session, view, questions, menuState, clock, dir.Path(), &OpenComm, profile}};
    again.Open();
    EXPECT_EQ(again.Rate(), rate);
    EXPECT_EQ(ReadLineRate(master_), rate);
    again.Store();
  }
}

// The device behind COM1's path goes away and comes back at the same path: the loss is told
// once however often the link polls, the strip says the device is gone and then that it is
// back, and the line carries typed bytes again, at the rate it had.
TEST_F(PtyLinkTest, ADeviceThatComesBackAtItsPathIsOpenedAgainByItself) {
  const std::string path = dir.File("adapter");
  char name[128];
  ASSERT_EQ(ttyname_r(slave_, name, sizeof name), 0);
  std::filesystem::create_symlink(name, path);
  ports_.SetPort(1, path);
  SerialLink local{{session, view, questions, menuState, clock, dir.Path(), &OpenComm,
                    dir.File("KORVANE.INI"), RunPortChoice{std::nullopt, "", 19200}, &notices}};
  local.Open();
  ASSERT_TRUE(session.PortOpened);

  // Gone: the far end closes, the link goes.
  ::close(master_);
  ::close(slave_);
  master_ = slave_ = -1;
  std::filesystem::remove(path);
  const auto polls = [&](const std::function<bool()>& done) {
    const auto deadline = SteadyClock::now() + milliseconds(10000);
    while (!done() && SteadyClock::now() < deadline) {
      local.Poll();
      std::this_thread::sleep_for(milliseconds(5));
    }
    return done();
  };
  ASSERT_TRUE(polls([&] { return session.PortFailed; }));
  EXPECT_TRUE(local.PortLost());
  EXPECT_EQ(session.ResultText, Utf8ToAnsi("Gerät getrennt: COM1 (" + path + ")"));
  // Polls go on while it is gone: tries to open it again, and no second message.
  const uint32_t start = clock.Ticks();
  polls(
      [&] { return TickDistance(clock.Ticks(), start) >= 3 * SerialLink::kReconnectMilliseconds; });
  ASSERT_EQ(questions.Messages().size(), 1u);
  EXPECT_EQ(questions.Messages()[0].text.rfind("Schnittstellen-Fehler: ", 0), 0u);

  // Back at the same path: opened by itself, at the same rate, and typed bytes go out.
  char second[128];
  ASSERT_EQ(openpty(&master_, &slave_, second, nullptr, nullptr), 0);
  std::filesystem::create_symlink(second, path);
  const uint32_t openings = session.PortOpenings;
  ASSERT_TRUE(polls([&] { return !session.PortFailed; }));
  EXPECT_EQ(session.PortOpenings, openings + 1) << "counted as a port opened anew";
  EXPECT_TRUE(session.PortOpened);
  EXPECT_FALSE(local.PortLost());
  EXPECT_EQ(session.ResultText, "Verbunden: COM1 (" + path + ")");
  EXPECT_EQ(ReadLineRate(master_), 19200u);
  EXPECT_EQ(local.PortWrite("at\r", 3), 3);
  EXPECT_EQ(PeerRead(3), "at\r");
  EXPECT_EQ(questions.Messages().size(), 1u);
  local.Store();
}

}  // namespace
}  // namespace korvane
