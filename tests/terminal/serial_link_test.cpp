#include "terminal/serial_link.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/open_failure.h"
#include "session/session_state.h"
#include "support/comm_configuration_scope.h"
#include "support/recording_menu_items.h"
#include "support/recording_notices.h"
#include "support/recording_script_runner.h"
#include "support/recording_terminal_view.h"
#include "support/scripted_comm_device.h"
#include "support/scripted_questions.h"
#include "support/temp_directory.h"

namespace korvane {
namespace {

using testing::RecordingMenuItems;
using testing::RecordingNotices;
using testing::RecordingScriptRunner;
using testing::RecordingTerminalView;
using testing::ScriptedCommDevice;
using testing::ScriptedQuestions;
using testing::TempDirectory;

std::string BlockBytes(const DeviceBlock& block) {
  return std::string(reinterpret_cast<const char*>(&block), sizeof(block));
}

// A block as a driver might report it, with fields the program never sets filled in.
DeviceBlock DriverBlock() {
  DeviceBlock block{};
  block.BaudRate = 9600;
  block.ByteSize = 7;
  block.Parity = 2;
  block.StopBits = 2;
  block.RlsTimeout = 0x1234;
  block.Flags1 = DCB_F1_BINARY;
  block.XonChar = 0x11;
  block.XoffChar = 0x13;
  block.XonLim = 10;
  block.XoffLim = 10;
  block.TxDelay = 0x5678;
  return block;
}

// A clock that has moved on by `step` milliseconds at every reading.
class SteppingClock final : public Clock {
 public:
  uint32_t Ticks() override { return now += step; }
  void Pause() override {}
  uint32_t now = 0;
  uint32_t step = 0;
};

class SerialLinkTest : public ::testing::Test {
 protected:
  SerialLinkTest() {
    script->state = DriverBlock();
    pipeline.SetScriptStepRunner(&runner);
    link.SetPipeline(&pipeline);
    link.SetScriptStepRunner(&runner);
  }
  ~SerialLinkTest() override { link.Store(); }

  // Opens through a port opener that attaches the scripted device (or fails with `failure`).
  int16_t failure = 0;
  std::vector<std::string> openedNames;
  SerialLink::PortOpener Opener() {
    return [this](const char* name, uint16_t in, uint16_t out) -> int16_t {
      openedNames.push_back(name);
      EXPECT_EQ(in, 20000);
      EXPECT_EQ(out, 5000);
      if (failure != 0) return failure;
      return ScriptedCommDevice::Attach(script);
    };
  }

  std::string ParameterFile() const { return TempDirectory::ReadAll(dir.File("KORVANE.PRM")); }
  void WriteParameterFile(const DeviceBlock& block, int16_t portNumber) {
    std::string bytes = "\xEC\x03" + BlockBytes(block);
    bytes.push_back(static_cast<char>(portNumber & 0xFF));
    bytes.push_back(static_cast<char>(portNumber >> 8));
    ASSERT_TRUE(TempDirectory::WriteAll(dir.File("KORVANE.PRM"), bytes));
  }
  std::string LastLine() const {
    return lines.Count() ? lines.Line(static_cast<int16_t>(lines.Count() - 1)) : "";
  }

  TempDirectory dir;
  SessionState session;
  std::shared_ptr<ScriptedCommDevice::Script> script =
      std::make_shared<ScriptedCommDevice::Script>();
  RecordingTerminalView view;
  ScriptedQuestions questions;
  RecordingMenuItems menu;
  MenuState menuState{menu};
  RecordingNotices notices;
  SteppingClock clock;
  RecordingScriptRunner runner;
  LineBuffer lines{LineBuffer::kTerminalLines, 8};
  SerialLink link{{session, view, questions, menuState, clock, dir.Path(), Opener()}};
  ReceivedCharPipeline pipeline{session, lines, view, notices, link};
};

TEST_F(SerialLinkTest, WithoutParameterFileOpensCom1At2400EightNoneOne) {
  link.Open();
  ASSERT_EQ(openedNames, (std::vector<std::string>{"COM1"}));
  const int16_t id = link.PortId();
  ASSERT_GE(id, 0);
  EXPECT_EQ(session.CommId, id);
  EXPECT_TRUE(session.PortOpened);
  EXPECT_FALSE(session.PortFailed);
  EXPECT_TRUE(questions.Messages().empty());

  ASSERT_EQ(script->applied.size(), 1u);
  DeviceBlock expected = DriverBlock();
  expected.Id = static_cast<uint8_t>(id);
  expected.BaudRate = 2400;
  expected.ByteSize = 8;
  expected.Parity = 0;
  expected.StopBits = 0;
  EXPECT_EQ(BlockBytes(script->applied[0]), BlockBytes(expected));

  link.Store();
  EXPECT_TRUE(script->closed);
  EXPECT_FALSE(session.PortOpened);
  const std::string file = ParameterFile();
  ASSERT_EQ(file.size(), 29u);
  EXPECT_EQ(file.substr(0, 2), "\xEC\x03");
  EXPECT_EQ(file.substr(2, 25), BlockBytes(expected));
  EXPECT_EQ(file.substr(27), std::string("\0\0", 2));
}

TEST_F(SerialLinkTest, StoredParametersAreAppliedAndPortNumberFiveMeansCom2) {
  DeviceBlock stored = DriverBlock();
  stored.Id = 9;
  stored.BaudRate = 19200;
  stored.ByteSize = 8;
  stored.EvtChar = 0x7E;
  WriteParameterFile(stored, 5);

  link.Open();
  ASSERT_EQ(openedNames, (std::vector<std::string>{"COM2"}));
  EXPECT_EQ(link.PortNumber(), 1);
  DeviceBlock expected = stored;
  expected.Id = static_cast<uint8_t>(link.PortId());
  ASSERT_EQ(script->applied.size(), 1u);
  EXPECT_EQ(BlockBytes(script->applied[0]), BlockBytes(expected));

  link.Store();
  const std::string file = ParameterFile();
  ASSERT_EQ(file.size(), 29u);
  EXPECT_EQ(file.substr(2, 25), BlockBytes(expected));
  EXPECT_EQ(file.substr(27), std::string("\x01\x00", 2));
}

TEST_F(SerialLinkTest, UnusableParameterFileGivesTheDefaultsAndIsKeptAside) {
  const std::vector<std::string> files = {
      std::string("\xEC\x03\x01\x60", 4),  // cut short
      std::string("\x00\x00", 2),          // no object
      std::string(29, '\x01'),             // a type that is not registered
  };
  for (const std::string& bytes : files) {
    SCOPED_TRACE(::testing::PrintToString(bytes));
    ASSERT_TRUE(TempDirectory::WriteAll(dir.File("KORVANE.PRM"), bytes));
    std::filesystem::remove(dir.File("KORVANE.PRM.defekt"));
    questions.Clear();
    script->applied.clear();
    openedNames.clear();
    link.Open();
    EXPECT_EQ(openedNames, (std::vector<std::string>{"COM1"}));
    ASSERT_EQ(script->applied.size(), 1u);
    EXPECT_EQ(int{script->applied[0].BaudRate}, 2400);
    EXPECT_EQ(int{script->applied[0].ByteSize}, 8);
    using Message = testing::ScriptedQuestions::Message;
    EXPECT_EQ(questions.Messages(),
              (std::vector<Message>{
                  {DamagedParametersText(dir.File("KORVANE.PRM.defekt")), "Achtung", 48, false}}));
    EXPECT_EQ(TempDirectory::ReadAll(dir.File("KORVANE.PRM.defekt")), bytes);
    link.Store();
  }
}

TEST_F(SerialLinkTest, AParameterFileThatCanNeitherBeReadNorCopiedIsKept) {
  using Message = testing::ScriptedQuestions::Message;
  const std::string path = dir.File("KORVANE.PRM");
  const std::string damaged("\xEC\x03\x01\x60", 4);

  // A folder of that name cannot even be opened.
  std::filesystem::create_directory(path);
  link.Open();
  EXPECT_EQ(questions.Messages(),
            (std::vector<Message>{{UnreadableParametersText(path, EISDIR), "Achtung", 48, false}}));
  link.Store();
  EXPECT_TRUE(std::filesystem::is_directory(path));
  std::filesystem::remove(path);

  // A damaged file of which no copy can be made: every name a copy could take is taken.
  ASSERT_TRUE(TempDirectory::WriteAll(path, damaged));
  ASSERT_TRUE(TempDirectory::WriteAll(path + ".defekt", ""));
  for (int n = 2; n <= 1000; ++n)
    ASSERT_TRUE(TempDirectory::WriteAll(path + ".defekt-" + std::to_string(n), ""));
  questions.Clear();
  link.Open();
  EXPECT_EQ(questions.Messages(),
            (std::vector<Message>{{DamagedParametersText(std::nullopt), "Achtung", 48, false}}));
  link.Store();
  EXPECT_EQ(TempDirectory::ReadAll(path), damaged);
}

TEST_F(SerialLinkTest, FailedOpenTellsTheUserAndGreysDialAndDirectory) {
  failure = IE_OPEN;
  link.Open();
  EXPECT_TRUE(session.PortFailed);
  EXPECT_FALSE(session.PortOpened);
  EXPECT_EQ(session.CommId, IE_OPEN);
  using Message = testing::ScriptedQuestions::Message;
  EXPECT_EQ(questions.Messages(),
            (std::vector<Message>{{"Schnittstelle konnte nicht initialisiert werden! Versuchen Sie "
                                   "eine andere Schnittstelle unter dem Menüpunkt "
                                   "\"Einstellungen\" auszuwählen.",
                                   "Fehler", 16, true}}));
  EXPECT_EQ(menu.Enabled(Command::Dial), false);
  EXPECT_EQ(menu.Enabled(Command::Directory), false);

  // The link then neither reads nor writes.
  link.Poll();
  EXPECT_EQ(link.PortWrite("AT\r", 3), 0);
  EXPECT_EQ(script->readCalls, 0);
  EXPECT_EQ(script->errorCalls, 0);
}

// The message of a failed open names the device and, in German, why it did not open, in a
// second paragraph: from the driver itself for a device that is not there, and from the failure
// the driver records for the others.
TEST_F(SerialLinkTest, FailedOpenNamesTheDeviceAndWhyInASecondParagraph) {
  const std::string first =
      "Schnittstelle konnte nicht initialisiert werden! Versuchen Sie eine andere Schnittstelle "
      "unter dem Menüpunkt \"Einstellungen\" auszuwählen.\r\r";
  const std::string missing = dir.File("ttyUSB9");
  const struct {
    OpenFailureKind kind;  // Other: the real driver on a device that is not there
    const char* name;
    std::string paragraph;
  } cases[] = {
      {OpenFailureKind::Other, "", "COM1 (" + missing + "): Das Gerät gibt es nicht."},
      {OpenFailureKind::GroupOnly, "dialout",
       "COM1 (/dev/ttyS0): Zugriff verweigert: Nur Mitglieder der Gruppe \"dialout\" dürfen "
       "das Gerät öffnen. Treten Sie ihr bei (sudo usermod -aG dialout $USER) und melden Sie "
       "sich neu an."},
      {OpenFailureKind::OwnerOnly, "root",
       "COM1 (/dev/ttyS0): Zugriff verweigert: Nur sein Eigentümer (root) darf das Gerät "
       "öffnen."},
      {OpenFailureKind::InUse, "",
       "COM1 (/dev/ttyS0): Das Gerät wird von einem anderen "
       "Programm benutzt."},
  };
  testing::CommConfigurationScope ports({{missing, ""}, {}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paragraph);
    SerialLink::PortOpener opener = &OpenComm;
    if (c.kind != OpenFailureKind::Other) {
      opener = [&c](const char*, uint16_t, uint16_t) -> int16_t {
        OpenFailure failure;
        failure.kind = c.kind;
        failure.name = c.name;
        failure.reason = "recorded by the driver";
        RecordOpenFailure("COM1 (/dev/ttyS0)", failure);
        return IE_HARDWARE;
      };
    }
    SessionState fresh;
    ScriptedQuestions told;
    SerialLink failed({fresh, view, told, menuState, clock, "", opener});
    failed.Open();
    ASSERT_EQ(told.Messages().size(), 1u);
    EXPECT_EQ(told.Messages()[0].text, first + c.paragraph);
    EXPECT_EQ(told.Messages()[0].caption, "Fehler");
    failed.Store();
  }
}

struct LineErrorCase {
  const char* name;
  std::vector<int16_t> errors;  // before and after the read
  const char* message;          // nullptr: tolerated
};

class LineError : public SerialLinkTest, public ::testing::WithParamInterface<LineErrorCase> {};

TEST_P(LineError, FailsThePortOrIsTolerated) {
  link.Open();
  script->errors.assign(GetParam().errors.begin(), GetParam().errors.end());
  script->QueueRead("ab");
  link.Poll();
  if (GetParam().message == nullptr) {
    EXPECT_TRUE(questions.Messages().empty());
    EXPECT_FALSE(session.PortFailed);
    EXPECT_EQ(LastLine(), "ab");
    return;
  }
  using Message = testing::ScriptedQuestions::Message;
  EXPECT_EQ(questions.Messages(),
            (std::vector<Message>{{GetParam().message, "Fehler", 16, false}}));
  EXPECT_TRUE(session.PortFailed);
  EXPECT_EQ(lines.Count(), 0);  // what was read with the error is dropped

  // No further polls: no second message, nothing read.
  const int reads = script->readCalls;
  script->errors.push_back(4);
  link.Poll();
  link.Poll();
  EXPECT_EQ(questions.Messages().size(), 1u);
  EXPECT_EQ(script->readCalls, reads);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, LineError,
    ::testing::Values(LineErrorCase{"Parity", {4}, "Schnittstellen-Fehler: 4"},
                      LineErrorCase{"QueueOverflow", {1}, "Schnittstellen-Fehler: 1"},
                      LineErrorCase{"OverrunAfterRead", {0, 2}, "Schnittstellen-Fehler: 2"},
                      LineErrorCase{"FramingAndParity", {12}, "Schnittstellen-Fehler: 12"},
                      LineErrorCase{"Framing", {8, 8}, nullptr},
                      LineErrorCase{"FramingWithBreak", {24, 24}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SerialLinkTest, ReceivedBytesReachThePipelineAsAnsi) {
  link.Open();
  session.ScriptDone = false;
  script->QueueRead(std::string("x\0y\a\x84\r", 6));
  link.Poll();
  EXPECT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines.Line(0), "xy\xE4");  // NUL dropped, bell beeped, OEM ä as ANSI ä
  EXPECT_EQ(view.beeps, 1);
  // The script never sees the bell either.
  for (const std::string& offered : runner.lines) EXPECT_EQ(offered.find('\a'), std::string::npos);
  EXPECT_TRUE(script->written.empty());
}

TEST_F(SerialLinkTest, NegativeReadCountDropsItsBytes) {
  link.Open();
  script->QueueRead("lost", -4);
  script->QueueRead("kept");
  link.Poll();
  EXPECT_EQ(lines.Count(), 0);
  link.Poll();
  EXPECT_EQ(LastLine(), "kept");
}

// A poll takes everything queued, in rounds of 101 bytes while a script watches the received
// text, and of one full read of the device otherwise.
struct RoundCase {
  const char* name;
  bool scriptInProgress;
  size_t queued;
  int reads;
};

class PollRounds : public SerialLinkTest, public ::testing::WithParamInterface<RoundCase> {};

TEST_P(PollRounds, TakeEverythingQueued) {
  link.Open();
  session.Connected = true;
  session.StepDone = !GetParam().scriptInProgress;
  script->QueueRead(std::string(GetParam().queued, 'z'));
  EXPECT_EQ(link.Poll(), static_cast<int>(GetParam().queued));
  EXPECT_EQ(LastLine().size(), 255u);  // the line stops at 255; the rest was handled
  EXPECT_EQ(script->readCalls, GetParam().reads);
  // Each round checks the line before and after its read.
  EXPECT_EQ(script->errorCalls, 2 * GetParam().reads);
  EXPECT_EQ(link.Poll(), 0);
}

INSTANTIATE_TEST_SUITE_P(Watched, PollRounds,
                         ::testing::Values(RoundCase{"script", true, 350, 4},    // 101 101 101 47
                                           RoundCase{"none", false, 10000, 3}),  // 4096 4096 1808
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SerialLinkTest, APollEndsWhenItsTimeIsUsedUp) {
  link.Open();
  script->QueueRead(std::string(10000, 'z'));
  // Every reading of the clock finds 3 ms more gone: after two full rounds the 4 ms are used.
  clock.step = 3;
  EXPECT_EQ(link.Poll(), 2 * SerialLink::kUnwatchedPollBytes);
  clock.step = 0;
  EXPECT_EQ(link.Poll(), 10000 - 2 * SerialLink::kUnwatchedPollBytes);
}

struct IdleCase {
  bool connected;
  bool scriptInProgress;
  bool offered;
};

class IdleFeed : public SerialLinkTest, public ::testing::WithParamInterface<IdleCase> {};

TEST_P(IdleFeed, OnlyWhileConnectedWithAScriptInProgress) {
  link.Open();
  session.Connected = GetParam().connected;
  session.StepDone = !GetParam().scriptInProgress;
  link.Poll();
  link.Poll();
  const std::vector<std::string> expected =
      GetParam().offered ? std::vector<std::string>{"", ""} : std::vector<std::string>{};
  EXPECT_EQ(runner.lines, expected);
}

INSTANTIATE_TEST_SUITE_P(States, IdleFeed,
                         ::testing::Values(IdleCase{true, true, true}, IdleCase{false, true, false},
                                           IdleCase{true, false, false}));

TEST_F(SerialLinkTest, NoPollDuringATransfer) {
  link.Open();
  session.TransferActive = true;
  script->QueueRead("abc");
  link.Poll();
  EXPECT_EQ(script->readCalls, 0);
  EXPECT_EQ(lines.Count(), 0);
}

TEST_F(SerialLinkTest, PortWriteSendsAndClearsTheErrorState) {
  link.Open();
  script->transmitRoom = 2;
  script->errors.push_back(CE_OVERRUN);
  EXPECT_EQ(link.PortWrite("ATZ", 3), 2);
  EXPECT_EQ(script->written, "AT");
  EXPECT_TRUE(script->errors.empty());  // taken by the write, so the poll does not see it

  session.PortFailed = true;
  EXPECT_EQ(link.PortWrite("x", 1), 0);
  EXPECT_EQ(script->written, "AT");
}

// The transmit queue's room, for typed input that must wait rather than be dropped; a line
// error read with it still reaches the next poll.
TEST_F(SerialLinkTest, TransmitRoomKeepsTheLineErrorForThePoll) {
  link.Open();
  script->transmitRoom = 120;
  script->errors.push_back(CE_OVERRUN);
  EXPECT_EQ(link.TransmitRoom(), 120);
  EXPECT_TRUE(questions.Messages().empty());
  link.Poll();
  ASSERT_EQ(questions.Messages().size(), 1u);
  EXPECT_EQ(questions.Messages()[0].text, "Schnittstellen-Fehler: 2");
  // Nothing goes to the line while the port is unusable, so nothing has to wait for it.
  EXPECT_EQ(link.TransmitRoom(), SerialLink::kUnlimitedRoom);
}

TEST_F(SerialLinkTest, ParametersThatCannotBeWrittenAreToldOnStderr) {
  // A plain file where the program directory should be: nothing can be made inside it.
  ASSERT_TRUE(TempDirectory::WriteAll(dir.File("plain"), "x"));
  SerialLink blocked({session, view, questions, menuState, clock, dir.File("plain/"), Opener()});
  blocked.Open();
  ::testing::internal::CaptureStderr();
  blocked.Store();
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find(dir.File("plain/KORVANE.PRM")), std::string::npos) << said;
  EXPECT_TRUE(script->closed);  // the port is closed all the same
  EXPECT_TRUE(questions.Messages().empty());
}

TEST_F(SerialLinkTest, DestructionStoresAndCloses) {
  {
    SerialLink other({session, view, questions, menuState, clock, dir.Path(), Opener()});
    other.Open();
    EXPECT_TRUE(session.PortOpened);
  }
  EXPECT_TRUE(script->closed);
  EXPECT_FALSE(session.PortOpened);
  EXPECT_EQ(ParameterFile().size(), 29u);
}

}  // namespace
}  // namespace korvane
