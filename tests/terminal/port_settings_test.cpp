#include "terminal/port_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/comm_configuration.h"
#include "platform/open_failure.h"
#include "support/comm_configuration_scope.h"
#include "support/manual_clock.h"
#include "support/recording_menu_items.h"
#include "support/recording_notices.h"
#include "support/recording_terminal_view.h"
#include "support/scripted_comm_device.h"
#include "support/scripted_questions.h"
#include "support/temp_directory.h"

namespace korvane {
namespace {

using testing::ScriptedCommDevice;

// The indexes of the checked entries.
std::vector<int> Checked(const PortChoices& choices) {
  std::vector<int> checked;
  for (int i = 0; i < kPortChoiceCount; ++i) {
    if (choices[static_cast<size_t>(i)] == 1) checked.push_back(i);
  }
  return checked;
}

DeviceBlock Block(uint16_t rate, uint8_t size, uint8_t parity, uint8_t stop) {
  DeviceBlock block{};
  block.BaudRate = rate;
  block.ByteSize = size;
  block.Parity = parity;
  block.StopBits = stop;
  return block;
}

TEST(PortChoicesTest, TheSettingsCheckOneButtonPerGroupWhenTheTableHasTheirValue) {
  const struct {
    const char* what;
    DeviceBlock block;
    uint8_t port;
    std::vector<int> checked;
  } cases[] = {
      {"2400 8N1 on COM1", Block(2400, 8, 0, 0), 0, {2, 5, 7, 11, 12}},
      {"9600 7E2 on COM2", Block(9600, 7, 2, 2), 1, {4, 6, 8, 9, 13}},
      {"19200 8O1 on COM1", Block(19200, 8, 1, 0), 0, {5, 7, 10, 12, 14}},
      {"115200 8N1 on COM2", Block(DCB_RATE_115200, 8, 0, 0), 1, {6, 7, 11, 12, 17}},
      {"a rate not offered", Block(14400, 8, 1, 0), 0, {5, 7, 10, 12}},
      {"mark parity and 1.5 stop bits", Block(300, 5, 3, 1), 1, {0, 6}},
  };
  for (const auto& c : cases) EXPECT_EQ(Checked(ChoicesFor(c.block, c.port)), c.checked) << c.what;
  EXPECT_EQ(PortChoiceTable()[0].id, 101);
  EXPECT_EQ(PortChoiceTable()[5].id, 107);  // 106 is the dialog's line
  EXPECT_EQ(std::string(PortChoiceTable()[10].text), "ungerade");
  EXPECT_EQ(PortChoiceTable()[17].id, 119);
  EXPECT_EQ(std::string(PortChoiceTable()[17].text), "115200");
}

// The serial link as the terminal window has it, on a scripted port that opens or fails.
class PortSettingsTest : public ::testing::Test {
 protected:
  // Opens the link: COM1 works (`works`) or cannot be opened.
  void OpenLink(bool works) {
    com1_works_ = works;
    link_.Open();
    menu_ = {};
    notices_.Clear();
  }
  // The buttons of the table for the given choices, by entry index.
  static PortChoices Pick(std::initializer_list<int> entries) {
    PortChoices choices{};
    for (int e : entries) choices[static_cast<size_t>(e)] = 1;
    return choices;
  }
  bool Ok(const PortChoices& choices) {
    return ApplyPortChoices(choices, link_, {session_, menu_state_, notices_});
  }

  testing::TempDirectory dir_;
  SessionState session_;
  testing::RecordingTerminalView view_;
  testing::ScriptedQuestions questions_;
  testing::RecordingMenuItems menu_;
  MenuState menu_state_{menu_};
  testing::RecordingNotices notices_;
  testing::ManualClock clock_;
  bool com1_works_ = true;
  std::vector<std::string> opened_;
  std::shared_ptr<ScriptedCommDevice::Script> device_ =
      std::make_shared<ScriptedCommDevice::Script>();
  SerialLink link_{{session_, view_, questions_, menu_state_, clock_, dir_.Path(),
                    [this](const char* name, uint16_t, uint16_t) -> int16_t {
                      opened_.push_back(name);
                      if (std::string(name) == "COM1" && !com1_works_) {
                        RecordOpenFailure("COM1 (/dev/ttyUSB0)", OpenFailureKind::NoDevice,
                                          "no such device");
                        return IE_HARDWARE;
                      }
                      return ScriptedCommDevice::Attach(device_);
                    }}};
};

TEST_F(PortSettingsTest, AWorkingPortTakesTheNewSpeedAtOnceAndTheOtherPortAtTheNextStart) {
  OpenLink(true);
  device_->state = device_->applied.back();
  device_->state.TxDelay = 0x4242;  // a field the driver reports and the dialog keeps
  EXPECT_EQ(Checked(OpenPortSettings(link_)), (std::vector<int>{2, 5, 7, 11, 12}));

  ASSERT_TRUE(Ok(Pick({4, 6, 8, 9, 13})));  // 9600, COM 2, 7 bits, even, 2 stop bits
  const DeviceBlock& applied = device_->applied.back();
  EXPECT_EQ(int{applied.BaudRate}, 9600);
  EXPECT_EQ(int{applied.ByteSize}, 7);
  EXPECT_EQ(int{applied.Parity}, 2);
  EXPECT_EQ(int{applied.StopBits}, 2);
  EXPECT_EQ(int{applied.TxDelay}, 0x4242);
  EXPECT_EQ(opened_, std::vector<std::string>{"COM1"}) << "no second port now";
  EXPECT_EQ(link_.PortNumber(), 1);  // stored in KORVANE.PRM for the next start
  EXPECT_EQ(notices_.Sent(), std::vector<Notice>{ShowStatus{}});
  EXPECT_EQ(menu_.Enabled(Command::Dial), true);
  EXPECT_EQ(menu_.Enabled(Command::Directory), true);
}

// Beside the buttons: another device for the port in use opens it again there at once, one for
// the other port waits for its use; the rate typed takes the place of the button's, and the
// flow control sets the block's flags.
TEST_F(PortSettingsTest, TheExtrasPickTheDeviceTheRateAndTheFlowControl) {
  testing::CommConfigurationScope ports(CommConfiguration{{"/dev/ttyUSB0", "/dev/ttyS1"}, {}});
  OpenLink(true);
  device_->state = device_->applied.back();
  PortExtras extras = OpenPortExtras(link_);
  EXPECT_EQ(extras, (PortExtras{{"/dev/ttyUSB0", "/dev/ttyS1"}, 2400, FlowControl::None}));

  extras.devices[0] = "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0";
  extras.rate = 38400;
  extras.flow = FlowControl::XonXoff;
  ASSERT_TRUE(
      ApplyPortChoices(Pick({2, 5, 7, 11, 12}), extras, link_, {session_, menu_state_, notices_}));
  EXPECT_EQ(opened_, (std::vector<std::string>{"COM1", "COM1"})) << "opened again on the device";
  EXPECT_EQ(CommDevicePath("COM1"), extras.devices[0]);
  const DeviceBlock applied = device_->applied.back();
  EXPECT_EQ(int{applied.BaudRate}, 38400);
  EXPECT_EQ(applied.Flags2 & (DCB_F2_OUTX | DCB_F2_INX), DCB_F2_OUTX | DCB_F2_INX);
  EXPECT_EQ(applied.Flags1 & DCB_F1_OUTX_CTS_FLOW, 0);
  EXPECT_EQ(OpenPortExtras(link_), extras);

  device_->state = device_->applied.back();
  extras.devices[1] = "modem";
  extras.rate = 0;  // nothing typed: the button's rate
  extras.flow = FlowControl::RtsCts;
  ASSERT_TRUE(
      ApplyPortChoices(Pick({4, 5, 7, 11, 12}), extras, link_, {session_, menu_state_, notices_}));
  EXPECT_EQ(opened_.size(), 2u) << "COM2 is not in use";
  EXPECT_EQ(CommDevicePath("COM2"), "modem");
  EXPECT_EQ(int{device_->applied.back().BaudRate}, 9600);
  EXPECT_EQ(FlowControlOf(device_->applied.back()), FlowControl::RtsCts);
  EXPECT_EQ(device_->applied.back().Flags2 & (DCB_F2_OUTX | DCB_F2_INX), 0);
}

// A device that takes only the rates its block's field holds (the built-in modem) keeps its rate
// when another is typed; the rest of the choices apply, and the link follows the device.
TEST_F(PortSettingsTest, ARateTheDeviceRefusesLeavesItsRate) {
  OpenLink(true);
  device_->state = device_->applied.back();
  PortExtras extras = OpenPortExtras(link_);
  extras.rate = 250000;
  extras.flow = FlowControl::RtsCts;
  EXPECT_FALSE(
      ApplyPortChoices(Pick({2, 5, 7, 11, 13}), extras, link_, {session_, menu_state_, notices_}));
  const DeviceBlock applied = device_->applied.back();
  EXPECT_EQ(int{applied.BaudRate}, 2400);
  EXPECT_EQ(int{applied.StopBits}, 2);
  EXPECT_EQ(FlowControlOf(applied), FlowControl::RtsCts);
  EXPECT_EQ(link_.Rate(), 2400u);
}

TEST_F(PortSettingsTest, TheSpeedsOfTheSecondColumnGoIntoTheBlockAndKorvanePrm) {
  OpenLink(true);
  const struct {
    int entry;
    uint16_t rate;
  } cases[] = {{14, 19200}, {15, 38400}, {16, 57600}, {17, DCB_RATE_115200}};
  for (const auto& c : cases) {
    device_->state = device_->applied.back();
    ASSERT_TRUE(Ok(Pick({c.entry, 5, 7, 11, 12}))) << c.entry;
    EXPECT_EQ(int{device_->applied.back().BaudRate}, int{c.rate}) << c.entry;
    EXPECT_EQ(Checked(OpenPortSettings(link_)), (std::vector<int>{5, 7, 11, 12, c.entry}));
  }
  link_.Store();
  // The type id (2 bytes), the block's Id, then its rate, little-endian.
  const std::string file = testing::TempDirectory::ReadAll(dir_.File("KORVANE.PRM"));
  ASSERT_EQ(file.size(), 29u);
  EXPECT_EQ(file.substr(3, 2), std::string("\x1C\xFF", 2));
}

TEST_F(PortSettingsTest, APortMadeUnusableByALineErrorWorksAgainWithARebuiltBlock) {
  OpenLink(true);
  session_.PortFailed = true;
  device_->state.XonChar = 0x11;
  ASSERT_TRUE(Ok(Pick({1, 5, 7, 11, 12})));
  DeviceBlock expected{};
  expected.Id = static_cast<uint8_t>(session_.CommId);
  expected.BaudRate = 1200;
  expected.ByteSize = 8;
  expected.Flags1 = DCB_F1_BINARY;
  expected.XonLim = 10;
  expected.XoffLim = 10;
  EXPECT_EQ(0, std::memcmp(&device_->applied.back(), &expected, sizeof expected));
  EXPECT_FALSE(session_.PortFailed);
  EXPECT_TRUE(session_.PortOpened);
}

TEST_F(PortSettingsTest, WithoutAPortTheChosenOtherPortIsOpenedAndTheCommandsComeBack) {
  OpenLink(false);
  ASSERT_TRUE(session_.PortFailed);
  ASSERT_LT(session_.CommId, 0);
  // The same port again: nothing to open, and no block goes to a port of someone else.
  EXPECT_FALSE(Ok(Pick({2, 5, 7, 11, 12})));
  EXPECT_TRUE(device_->applied.empty());
  EXPECT_TRUE(session_.PortFailed);
  EXPECT_EQ(menu_.Enabled(Command::Dial), std::nullopt);

  ASSERT_TRUE(Ok(Pick({2, 6, 7, 11, 12})));  // COM 2
  EXPECT_EQ(opened_, (std::vector<std::string>{"COM1", "COM2"}));
  EXPECT_GE(session_.CommId, 0);
  EXPECT_EQ(link_.PortId(), session_.CommId);
  EXPECT_EQ(int{device_->applied.back().Id}, session_.CommId);
  EXPECT_FALSE(session_.PortFailed);
  EXPECT_TRUE(session_.PortOpened);
  EXPECT_EQ(menu_.Enabled(Command::Dial), true);
  EXPECT_EQ(menu_.Enabled(Command::Directory), true);

  link_.Store();  // the end of the program: KORVANE.PRM names COM2
  const std::string file = testing::TempDirectory::ReadAll(dir_.File("KORVANE.PRM"));
  ASSERT_EQ(file.size(), 29u);
  EXPECT_EQ(file.substr(27), std::string("\x01\x00", 2));
}

// A device that went away (CE_IOE, "Schnittstellen-Fehler: 1024"): OK closes the dead port
// and opens the device again. While it cannot be opened the user is told exactly as after a
// failed first open, and every further OK tries again; once it opens, the block goes to it and
// the line works.
TEST_F(PortSettingsTest, APortWhoseDeviceWentAwayIsOpenedAgainOrTheUserIsTold) {
  OpenLink(true);
  const std::shared_ptr<ScriptedCommDevice::Script> lost = device_;
  lost->errors.push_back(CE_IOE);
  link_.Poll();
  ASSERT_TRUE(session_.PortFailed);
  ASSERT_TRUE(link_.PortLost());
  ASSERT_EQ(questions_.Messages().back().text, "Schnittstellen-Fehler: 1024");

  com1_works_ = false;
  questions_.Clear();
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_FALSE(Ok(Pick({2, 5, 7, 11, 12})));
    EXPECT_TRUE(lost->closed);
    EXPECT_TRUE(session_.PortFailed);
    EXPECT_FALSE(session_.PortOpened);
    EXPECT_EQ(menu_.Enabled(Command::Dial), false);
    EXPECT_EQ(menu_.Enabled(Command::Directory), false);
  }
  EXPECT_EQ(opened_, (std::vector<std::string>{"COM1", "COM1", "COM1"}));
  ASSERT_EQ(questions_.Messages().size(), 2u);
  EXPECT_EQ(questions_.Messages()[0].text,
            "Schnittstelle konnte nicht initialisiert werden! Versuchen Sie eine andere "
            "Schnittstelle unter dem Menüpunkt \"Einstellungen\" auszuwählen.\r\r"
            "COM1 (/dev/ttyUSB0): Das Gerät gibt es nicht.");
  EXPECT_EQ(questions_.Messages()[0].caption, "Fehler");
  EXPECT_EQ(link_.PortWrite("AT\r", 3), 0);

  com1_works_ = true;
  device_ = std::make_shared<ScriptedCommDevice::Script>();  // the device is back
  ASSERT_TRUE(Ok(Pick({2, 5, 7, 11, 12})));
  EXPECT_FALSE(link_.PortLost());
  EXPECT_FALSE(session_.PortFailed);
  EXPECT_TRUE(session_.PortOpened);
  EXPECT_EQ(link_.PortId(), session_.CommId);
  ASSERT_FALSE(device_->applied.empty());
  EXPECT_EQ(int{device_->applied.back().Id}, session_.CommId);
  EXPECT_EQ(int{device_->applied.back().BaudRate}, 2400);
  EXPECT_EQ(menu_.Enabled(Command::Dial), true);
  EXPECT_EQ(link_.PortWrite("AT\r", 3), 3);
  EXPECT_EQ(device_->written, "AT\r");
}

TEST_F(PortSettingsTest, ABlockTheDriverRefusesChangesNothingElse) {
  OpenLink(true);
  session_.PortFailed = true;
  device_->setStateResult = IE_BAUDRATE;
  EXPECT_FALSE(Ok(Pick({0, 5, 7, 11, 12})));
  EXPECT_TRUE(session_.PortFailed);
  EXPECT_TRUE(notices_.Sent().empty());
  EXPECT_EQ(menu_.Enabled(Command::Dial), std::nullopt);
}

}  // namespace
}  // namespace korvane
