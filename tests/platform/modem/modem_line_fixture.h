// The fixture of the built-in modem's line tests: COM1 mapped to "modem" in the driver's
// configuration, and the port's reading and writing with waits for what is expected.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/comm.h"
#include "platform/modem/telnet_test_server.h"
#include "support/comm_configuration_scope.h"

namespace korvane::testing {

using Clock = std::chrono::steady_clock;

constexpr int kWaitMs = 10000;
constexpr uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251;
constexpr uint8_t BINARY = 0, ECHO = 1, SGA = 3, TTYPE = 24, NAWS = 31;

inline bool Holds(const std::vector<uint8_t>& all, std::vector<uint8_t> part) {
  return std::search(all.begin(), all.end(), part.begin(), part.end()) != all.end();
}

class ModemLineTest : public ::testing::Test {
 protected:
  void SetUp() override { configuration_.devices[0] = "modem"; }
  void TearDown() override {
    if (port_ >= 0) CloseComm(port_);
  }

  // Opens COM1 with the configuration as the test left it.
  void Open(uint16_t rate = 2400) {
    ports_.Set(configuration_);
    port_ = OpenComm("COM1", 20000, 5000);
    ASSERT_GE(port_, 0);
    DeviceBlock block{};
    ASSERT_EQ(GetCommState(port_, &block), 0);
    block.BaudRate = rate;
    ASSERT_EQ(SetCommState(&block), 0);
    Write("ATE0\r");
    ASSERT_EQ(ReadFor("OK\r\n"), "ATE0\r\r\nOK\r\n") << "echo is on until ATE0";
  }

  void Write(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const int16_t n = WriteComm(port_, bytes.data() + done,
                                  static_cast<int16_t>(std::min<size_t>(bytes.size() - done, 512)));
      ASSERT_GE(n, 0);
      done += static_cast<size_t>(n);
      if (n == 0) WaitCommInput(port_, 1000);
    }
  }

  // What the port received since the last call, once it ends with `wanted` or `ms` passed.
  std::string ReadFor(const std::string& wanted, int ms = kWaitMs) {
    std::string got;
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (got.find(wanted) == std::string::npos && Clock::now() < until) {
      char buf[101];
      const int16_t n = ReadComm(port_, buf, sizeof buf);
      if (n > 0)
        got.append(buf, static_cast<size_t>(n));
      else
        WaitCommInput(port_, 20000);
    }
    return got;
  }

  // The next framed result ("\r\nWORD\r\n").
  std::string ReadResult(int ms = kWaitMs) {
    std::string got = ReadFor("\r\n", ms);
    if (got.size() <= 2 || got.find("\r\n", 2) == std::string::npos) got += ReadFor("\r\n", ms);
    return got;
  }

  // Reads for `ms` and returns all of it.
  std::string ReadAll(int ms) { return ReadFor(std::string(1, '\x01') + "never", ms); }

  bool Carrier() {
    uint16_t status = 0;
    return GetCommModemStatus(port_, &status) == 0 && (status & MS_RLSD_ON);
  }

  // The port's link state (LS_* bits).
  uint16_t LinkState() {
    uint16_t state = 0;
    EXPECT_EQ(GetCommLinkState(port_, &state), 0);
    return state;
  }

  // Dials an address ("host:port") through a number of the book; the modem's answer.
  std::string DialAddress(const std::string& address, uint16_t rate = 2400) {
    configuration_.modem.numbers["5551234"] = address;
    Open(rate);
    Write("ATDT 555-1234\r");
    return ReadResult();
  }
  std::string DialServer(TelnetTestServer& server, uint16_t rate = 2400) {
    return DialAddress("127.0.0.1:" + std::to_string(server.Port()), rate);
  }

  // What the program would have read from KORVANE.INI at start.
  CommConfiguration configuration_;
  CommConfigurationScope ports_;
  int16_t port_ = -1;
};

}  // namespace korvane::testing
