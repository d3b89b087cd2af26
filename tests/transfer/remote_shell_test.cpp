// The library sending to rx -c that was typed into a real interactive shell on the far end of
// a pseudo-terminal line, as a user does on a remote system: the shell's echo and rx's words
// come before the first start request, the shell's prompt after rx has left. The shell must
// still answer afterwards: nothing the library sent may have reached it (a NAK is its Ctrl-U,
// an EOT its Ctrl-D, which ends it).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/comm.h"
#include "support/temp_directory.h"
#include "transfer/line_session.h"
#include "transfer/lrzsz.h"
#include "transfer/paketo.h"
#include "transfer/sample_files.h"

namespace korvane {
namespace {

using testing::Bytes;
using testing::LineLink;
using testing::LineSession;
using Clock = std::chrono::steady_clock;

constexpr const char* kPrompt = "remote$ ";
// How often a command is typed before the shell counts as gone.
constexpr int kCommandAttempts = 3;
constexpr int kAnswerMs = 20000;
// The library's time-outs last a second, rx's own ten.
constexpr int32_t kWaitDivisor = 10;

// /bin/sh -i with the terminal `path` as its controlling terminal, in cooked mode like a
// login's, in `folder`.
class InteractiveShell {
 public:
  InteractiveShell(const std::string& path, const std::string& folder) {
    pid_ = fork();
    if (pid_ != 0) return;
    setsid();
    const int tty = ::open(path.c_str(), O_RDWR);
    if (tty < 0 || ioctl(tty, TIOCSCTTY, 0) != 0 || chdir(folder.c_str()) != 0) _exit(126);
    termios mode{};
    tcgetattr(tty, &mode);
    mode.c_iflag = ICRNL | IXON | BRKINT;
    mode.c_oflag = OPOST | ONLCR;
    mode.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN;
    mode.c_cc[VEOF] = 4;
    mode.c_cc[VKILL] = 21;
    tcsetattr(tty, TCSANOW, &mode);
    for (int fd = 0; fd < 3; ++fd) dup2(tty, fd);
    const std::string ps1 = std::string("PS1=") + kPrompt;
    const std::string home = "HOME=" + folder;
    char* env[] = {const_cast<char*>(ps1.c_str()), const_cast<char*>(home.c_str()),
                   const_cast<char*>("PATH=/usr/local/bin:/usr/bin:/bin"),
                   const_cast<char*>("TERM=dumb"), nullptr};
    execle("/bin/sh", "sh", "-i", static_cast<char*>(nullptr), env);
    _exit(127);
  }
  ~InteractiveShell() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  InteractiveShell(const InteractiveShell&) = delete;
  InteractiveShell& operator=(const InteractiveShell&) = delete;

  bool Running() const {
    int status = 0;
    return pid_ > 0 && waitpid(pid_, &status, WNOHANG) == 0;
  }

 private:
  pid_t pid_ = -1;
};

// The terminal side of the line: what is typed and what comes back.
class Keyboard {
 public:
  explicit Keyboard(int16_t port) : port_(port) {}
  void Type(const std::string& text) {
    WriteComm(port_, text.data(), static_cast<int16_t>(text.size()));
  }
  // Reads until `wanted` has come (true) or the time is up.
  bool ReadFor(const std::string& wanted, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (seen_.find(wanted) == std::string::npos) {
      if (Clock::now() >= end) return false;
      char buf[256];
      const int16_t n = ReadComm(port_, buf, sizeof buf);
      if (n > 0) {
        seen_.append(buf, static_cast<size_t>(n));
      } else {
        WaitCommInput(port_, 10000);
      }
    }
    return true;
  }
  void Forget() { seen_.clear(); }
  const std::string& Seen() const { return seen_; }

 private:
  int16_t port_;
  std::string seen_;
};

TEST(RemoteShell, RxTypedIntoAShellGetsTheFileAndTheShellStillAnswers) {
  if (!testing::LrzszInstalled()) GTEST_SKIP() << "lrzsz (sx, rx) is not installed";
  for (size_t size : {size_t{1}, size_t{128}, size_t{5000}}) {
    SCOPED_TRACE(::testing::Message() << size << " bytes");
    testing::TempDirectory folder;
    LineSession session({}, kWaitDivisor);
    ASSERT_TRUE(session.Ready());
    const auto port = static_cast<uint8_t>(session.Port());
    InteractiveShell shell(session.link().Path(LineLink::B), folder.Path());
    Keyboard keyboard(session.Port());
    ASSERT_TRUE(keyboard.ReadFor(kPrompt, kAnswerMs)) << keyboard.Seen();

    const Bytes content = testing::SampleBytes(size, 21);
    const std::string source = folder.File("source.bin");
    testing::WriteWholeFile(source, content);
    keyboard.Forget();
    keyboard.Type("rx -c in.bin\r");
    // rx's final ACK may be lost as it leaves (it flushes its terminal): then the prompt
    // is all that comes, and the transfer ends without word of success.
    const int16_t result = TRANSFER(source.c_str(), port, 1, 0, nullptr);
    EXPECT_TRUE(result == PAKETO_SUCCESS || result == PAKETO_TIMED_OUT) << result;
    Bytes received = testing::ReadWholeFile(folder.File("in.bin"));
    ASSERT_EQ(received.size(), (size + 127) / 128 * 128);
    received.resize(size);  // rx keeps the padding
    EXPECT_EQ(received, content);

    // The shell is still there and answers a command (its output, not the echo of it). rx
    // flushes its terminal as it exits, and a command typed in that moment is thrown away
    // (the prompt that would tell when rx has gone may have been read by the transfer while
    // it waited for the last ACK), so the command is typed again while no answer comes.
    bool answered = false;
    for (int attempt = 0; attempt < kCommandAttempts && !answered; ++attempt) {
      keyboard.Forget();
      keyboard.Type("echo alive-$((6*7))\r");
      answered = keyboard.ReadFor("alive-42", kAnswerMs);
    }
    EXPECT_TRUE(answered) << keyboard.Seen();
    EXPECT_TRUE(shell.Running());
  }
}

}  // namespace
}  // namespace korvane
