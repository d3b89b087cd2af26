// The built-in modem dialling a real OpenSSH server (support/ssh_host.h) started for each test
// on a loopback port of its own: the first contact's question and the known-hosts file, logins
// with a key, a key with a passphrase and a password, what the shell is told of the terminal,
// XMODEM both ways through sx and rx on the far side, a changed host key, a wrong password, a
// hang-up during a question and after the login, and a host that never answers.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/comm.h"
#include "platform/modem/modem_line_fixture.h"
#include "support/scripted_ssh_questions.h"
#include "support/ssh_host.h"
#include "support/temp_directory.h"
#include "transfer/lrzsz.h"
#include "transfer/paketo.h"
#include "transfer/sample_files.h"

namespace korvane {
namespace {

using namespace testing;  // the fixture and its waits
using Kind = ScriptedSshQuestions::Kind;

constexpr const char* kPassword = "Geheim-1";
constexpr int kCommandAttempts = 3;

class ModemSshTest : public ModemLineTest {
 protected:
  void SetUp() override {
    ModemLineTest::SetUp();
    if (!SshHost::Installed()) GTEST_SKIP() << "no sshd";
    configuration_.modem.ssh.knownHosts = home_.File("known_hosts");
    configuration_.modem.ssh.questions = user_;
  }

  enum class Login { Key, Password, Both };
  // A server taking the given logins; the client key with the given passphrase.
  std::unique_ptr<SshHost> StartHost(Login login, const std::string& passphrase = "") {
    SshHost::Options options;
    options.shadowPreload = KORVANE_FAKE_SHADOW;
    options.password = kPassword;
    options.keyLogin = login != Login::Password;
    options.passwordLogin = login != Login::Key;
    options.clientPassphrase = passphrase;
    auto host = std::make_unique<SshHost>(options);
    EXPECT_TRUE(host->Ok());
    return host;
  }

  std::string DialHost(const SshHost& host) {
    configuration_.modem.numbers["5551234"] = host.Address();
    Open(DCB_RATE_115200);
    Write("ATDT 555-1234\r");
    return ReadResult(30000);
  }

  // Runs a command line in the remote shell; its output up to a mark the shell computes (its
  // echo of the line does not hold the mark). Typed again while no answer comes: a program that
  // just left (rx) may have flushed the terminal.
  std::string Run(const std::string& line) {
    std::string got;
    for (int attempt = 0; attempt < kCommandAttempts; ++attempt) {
      Write(line + "; echo \"<$((40+2))>\"\r");
      got = ReadFor("<42>");
      if (got.find("<42>") != std::string::npos) break;
    }
    return got;
  }

  std::vector<ScriptedSshQuestions::Asked> Asked(Kind kind) const {
    std::vector<ScriptedSshQuestions::Asked> found;
    for (auto& q : user_->AskedSoFar())
      if (q.kind == kind) found.push_back(q);
    return found;
  }

  bool HangUpEndsTheServer(SshHost& host) {
    EscapeCommFunction(port_, CLRDTR);
    // The shell's prompt after the last command may come before it.
    const std::string got = ReadFor("NO CARRIER\r\n");
    const std::string ending = "\r\nNO CARRIER\r\n";
    EXPECT_TRUE(got.size() >= ending.size() && got.substr(got.size() - ending.size()) == ending)
        << got;
    EscapeCommFunction(port_, SETDTR);
    return host.WaitForServersGone(kWaitMs);
  }

  TempDirectory home_;
  std::shared_ptr<ScriptedSshQuestions> user_ = std::make_shared<ScriptedSshQuestions>();
};

TEST_F(ModemSshTest, FirstContactAsksThenTheKeyLogsInAndTheShellKnowsTheTerminal) {
  auto host = StartHost(Login::Key);
  configuration_.modem.ssh.keyFile = host->ClientKey();
  user_->QueueConfirm(true);
  configuration_.modem.numbers["5551234"] = host->Address();
  Open();
  ASSERT_EQ(SetCommTerminal(port_, "ANSI", 100, 30), 0);
  Write("ATDT 555-1234\r");
  ASSERT_EQ(ReadResult(30000), "\r\nCONNECT 2400\r\n") << host->ServerLog();

  const auto questions = Asked(Kind::Confirm);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_NE(questions[0].text.find("127.0.0.1:" + std::to_string(host->Port())), std::string::npos)
      << questions[0].text;
  EXPECT_NE(questions[0].text.find(host->HostFingerprint()), std::string::npos)
      << questions[0].text;
  EXPECT_TRUE(Asked(Kind::Secret).empty()) << "the key needs no passphrase";
  EXPECT_NE(TempDirectory::ReadAll(home_.File("known_hosts"))
                .find("[127.0.0.1]:" + std::to_string(host->Port())),
            std::string::npos)
      << "the key is stored in OpenSSH's form";
  EXPECT_EQ(LinkState(), LS_REMOTE_ECHO) << "the host's terminal echoes";

  const std::string told = Run("stty size; echo \"[$TERM]\"");
  EXPECT_NE(told.find("30 100\r\n"), std::string::npos) << told;
  EXPECT_NE(told.find("[ansi]"), std::string::npos) << told;
  ASSERT_EQ(SetCommTerminal(port_, "ANSI", 132, 43), 0);
  const std::string resized = Run("stty size");
  EXPECT_NE(resized.find("43 132\r\n"), std::string::npos) << resized;

  // Eight-bit bytes pass unchanged both ways.
  const std::string eight = Run("printf '\\303\\244\\377\\001|' ; printf '\\344\\n' | od -An -tx1");
  EXPECT_NE(eight.find("\xC3\xA4\xFF\x01|"), std::string::npos) << eight;

  // +++, ATO and ATH as on a telnet line.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  Write("+++");
  ASSERT_NE(ReadFor("OK\r\n", 5000).find("OK\r\n"), std::string::npos);
  Write("ATO\r");
  ASSERT_NE(ReadFor("CONNECT 2400\r\n").find("CONNECT"), std::string::npos);
  Write("\x15");  // the "+++" the shell was sent leaves its line
  EXPECT_NE(Run("echo back").find("back\r\n"), std::string::npos);
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  Write("+++");
  ASSERT_NE(ReadFor("OK\r\n", 5000).find("OK\r\n"), std::string::npos);
  Write("ATH\r");
  EXPECT_NE(ReadFor("OK\r\n").find("OK"), std::string::npos);
  EXPECT_FALSE(Carrier());
  EXPECT_TRUE(host->WaitForServersGone(kWaitMs)) << "the hang-up closed the connection\n"
                                                 << host->ServerLog();

  // The host is known now: no question the second time.
  Write("ATDT 555-1234\r");
  ASSERT_EQ(ReadResult(30000), "\r\nCONNECT 2400\r\n") << host->ServerLog();
  EXPECT_EQ(Asked(Kind::Confirm).size(), 1u);
  // The far side ending its shell ends the call.
  Write("exit\r");
  EXPECT_NE(ReadFor("NO CARRIER\r\n").find("NO CARRIER"), std::string::npos);
  EXPECT_TRUE(host->WaitForServersGone(kWaitMs));
}

TEST_F(ModemSshTest, ANewHostAnsweredNoEndsTheDial) {
  auto host = StartHost(Login::Both);
  user_->QueueConfirm(false);
  EXPECT_EQ(DialHost(*host), "\r\nNO CARRIER\r\n");
  EXPECT_EQ(Asked(Kind::Confirm).size(), 1u);
  EXPECT_TRUE(Asked(Kind::Secret).empty()) << "nothing is asked after the no";
  EXPECT_EQ(TempDirectory::ReadAll(home_.File("known_hosts")), "");
  EXPECT_TRUE(host->WaitForServersGone(kWaitMs));
}

TEST_F(ModemSshTest, AChangedHostKeyIsRefusedWithBothFingerprints) {
  auto host = StartHost(Login::Key);
  configuration_.modem.ssh.keyFile = host->ClientKey();
  const std::string first = host->HostFingerprint();
  user_->QueueConfirm(true);
  ASSERT_EQ(DialHost(*host), "\r\nCONNECT 115200\r\n") << host->ServerLog();
  ASSERT_TRUE(HangUpEndsTheServer(*host));

  ASSERT_TRUE(host->ReplaceHostKey());
  const std::string second = host->HostFingerprint();
  ASSERT_NE(first, second);
  user_->QueueConfirm(true);  // would be taken, were the change a question
  Write("ATDT 555-1234\r");
  EXPECT_EQ(ReadResult(30000), "\r\nNO CARRIER\r\n");
  EXPECT_EQ(Asked(Kind::Confirm).size(), 1u) << "only the first contact was a question";
  const auto warnings = Asked(Kind::Tell);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].text.find("Bekannter Fingerabdruck:\r" + first), std::string::npos)
      << warnings[0].text;
  EXPECT_NE(warnings[0].text.find("Neuer Fingerabdruck:\r" + second), std::string::npos)
      << warnings[0].text;
  const std::string known = TempDirectory::ReadAll(home_.File("known_hosts"));
  EXPECT_EQ(known.find('\n'), known.size() - 1) << "the old key stays, alone: " << known;
}

TEST_F(ModemSshTest, APasswordLogsInAndAWrongOneIsRefusedInGerman) {
  auto host = StartHost(Login::Password);
  user_->QueueConfirm(true);
  user_->QueueSecret(kPassword);
  ASSERT_EQ(DialHost(*host), "\r\nCONNECT 115200\r\n") << host->ServerLog();
  const auto prompts = Asked(Kind::Secret);
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_NE(prompts[0].text.find("Kennwort für "), std::string::npos) << prompts[0].text;
  EXPECT_NE(Run("echo in").find("in\r\n"), std::string::npos);
  ASSERT_TRUE(HangUpEndsTheServer(*host));

  for (int i = 0; i < 3; ++i) user_->QueueSecret("falsch");
  Write("ATDT 555-1234\r");
  EXPECT_EQ(ReadResult(60000), "\r\nNO CARRIER\r\n") << host->ServerLog();
  const auto again = Asked(Kind::Secret);
  ASSERT_EQ(again.size(), 4u) << "three tries";
  EXPECT_NE(again[2].text.find("Das Kennwort wurde abgelehnt."), std::string::npos)
      << again[2].text;
  const auto told = Asked(Kind::Tell);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].caption, "Anmeldung fehlgeschlagen");
  EXPECT_NE(told[0].text.find("wurde abgelehnt"), std::string::npos) << told[0].text;
}

TEST_F(ModemSshTest, AKeyWithAPassphraseAsksForIt) {
  auto host = StartHost(Login::Key, "kenn satz");
  configuration_.modem.ssh.keyFile = host->ClientKey();
  user_->QueueConfirm(true);
  user_->QueueSecret("falsch");
  user_->QueueSecret("kenn satz");
  ASSERT_EQ(DialHost(*host), "\r\nCONNECT 115200\r\n") << host->ServerLog();
  const auto prompts = Asked(Kind::Secret);
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_NE(prompts[0].text.find("Kennsatz für den Schlüssel " + host->ClientKey()),
            std::string::npos)
      << prompts[0].text;
  EXPECT_NE(prompts[1].text.find("Der Kennsatz passt nicht."), std::string::npos)
      << prompts[1].text;
}

TEST_F(ModemSshTest, AHangUpDuringThePasswordQuestionEndsAtOnce) {
  auto host = StartHost(Login::Password);
  user_->QueueConfirm(true);
  user_->HoldSecrets();
  configuration_.modem.numbers["5551234"] = host->Address();
  Open();
  Write("ATS7=2DT 555-1234\r");
  // The user thinks longer than S7: the host has answered, S7 no longer counts.
  for (int i = 0; i < 1000 && Asked(Kind::Secret).empty(); ++i) WaitCommInput(port_, 10000);
  ASSERT_EQ(Asked(Kind::Secret).size(), 1u) << host->ServerLog();
  EXPECT_EQ(ReadAll(2500), "");
  const auto start = Clock::now();
  EscapeCommFunction(port_, CLRDTR);
  EXPECT_EQ(ReadFor("NO CARRIER\r\n"), "\r\nNO CARRIER\r\n");
  EXPECT_TRUE(host->WaitForServersGone(kWaitMs));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
}

TEST_F(ModemSshTest, AHostThatNeverAnswersEndsWithNoAnswer) {
  // A socket that listens and never accepts: the connect succeeds, no greeting ever comes.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(fd, 4), 0);
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
  configuration_.modem.numbers["5551234"] =
      "ssh:127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  Open();
  Write("ATS7=1DT 555-1234\r");
  EXPECT_EQ(ReadResult(), "\r\nNO ANSWER\r\n");
  EXPECT_TRUE(user_->AskedSoFar().empty());
  ::close(fd);
}

TEST_F(ModemSshTest, XmodemBothWaysThroughTheRemoteShell) {
  if (!LrzszInstalled()) GTEST_SKIP() << "no lrzsz";
  auto host = StartHost(Login::Key);
  configuration_.modem.ssh.keyFile = host->ClientKey();
  user_->QueueConfirm(true);
  ASSERT_EQ(DialHost(*host), "\r\nCONNECT 115200\r\n") << host->ServerLog();
  // A prompt without the folder's name: a "C" in its random letters would pass for rx's start
  // request, and the sender would type its first block into the shell.
  ASSERT_NE(Run("cd " + host->Folder() + "; PS1='$ '").find("<42>"), std::string::npos);
  TempDirectory files;

  // Every byte value, the ones a terminal or a shell would take for themselves among them.
  std::vector<uint8_t> up = SampleBytes(size_t{100} * 128, 5);
  for (size_t i = 0; i < 256; ++i) up[i] = static_cast<uint8_t>(i);
  WriteWholeFile(files.File("up.bin"), up);
  // What the shell shows before rx's start request the transfer passes over.
  Write("rx -c received.bin\r");
  // rx's final ACK may be lost as it leaves (it flushes its terminal): then the prompt is all
  // that comes, and the transfer ends without word of success. The file tells.
  const int16_t sent =
      TRANSFER(files.File("up.bin").c_str(), static_cast<uint8_t>(port_), 1, 0, nullptr);
  EXPECT_TRUE(sent == PAKETO_SUCCESS || sent == PAKETO_TIMED_OUT) << sent;
  ASSERT_NE(Run("ls -l received.bin").find("<42>"), std::string::npos) << "the shell answers";
  EXPECT_EQ(ReadWholeFile(host->Folder() + "received.bin"), up);

  std::vector<uint8_t> down(up.rbegin(), up.rend());
  WriteWholeFile(host->Folder() + "down.bin", down);
  Write("sx down.bin\r");
  EXPECT_EQ(TRANSFER(files.File("got.bin").c_str(), static_cast<uint8_t>(port_), 0, 0, nullptr),
            PAKETO_SUCCESS);
  EXPECT_EQ(ReadWholeFile(files.File("got.bin")), down);
  EXPECT_NE(Run("echo done").find("done\r\n"), std::string::npos);
  EXPECT_TRUE(HangUpEndsTheServer(*host));
}

}  // namespace
}  // namespace korvane
