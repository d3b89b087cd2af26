// The serial device list over a /dev and a /sys tree made for the test.

#include "platform/serial_device_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_directory.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

// Builds the two trees from plain files, folders and links, so the tests need no hardware and no
// rights on the real ones.
class SerialDeviceListTest : public ::testing::Test {
 protected:
  void Node(const std::string& name) { std::ofstream(dev_ + "/" + name).put('\0'); }
  void ById(const std::string& name, const std::string& device) {
    // The link is relative, as in a real /dev: two steps up from serial/by-id lead back to the
    // tree's root.
    fs::create_directories(dev_ + "/serial/by-id");
    fs::create_symlink("../../" + device, dev_ + "/serial/by-id/" + name);
  }
  // A ttyS port in /sys whose device belongs to `bus` ("" for a port without a device).
  void Uart(const std::string& name, const std::string& bus) {
    Node(name);
    const std::string tty = sys_ + "/class/tty/" + name;
    fs::create_directories(tty);
    if (bus.empty()) return;
    fs::create_directories(sys_ + "/bus/" + bus);
    fs::create_directories(tty + "/device");
    // The bus is told by the last part of the link's target, such as "pnp" or "pci".
    fs::create_symlink(sys_ + "/bus/" + bus, tty + "/device/subsystem");
  }

  // Must stay above dev_ and sys_, whose initialisers use it; members are initialised in the order
  // they are declared.
  testing::TempDirectory root_;
  std::string dev_ = root_.File("dev");
  std::string sys_ = root_.File("sys");

  void SetUp() override {
    fs::create_directories(dev_);
    fs::create_directories(sys_);
  }
};

TEST_F(SerialDeviceListTest, ByIdNamesThenAdaptersWithoutOneThenRealUartsThenTheModem) {
  // "tty0", "null" and "ttyS" without a number must not appear in the list.
  for (const char* name : {"ttyUSB0", "ttyUSB10", "ttyUSB2", "ttyACM0", "tty0", "null", "ttyS"})
    Node(name);
  ById("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "ttyUSB0");
  ById("usb-Arduino__www.arduino.cc__0043_7563-if00", "ttyACM0");
  Uart("ttyS0", "pnp");
  Uart("ttyS1", "platform");  // a placeholder without a UART behind it
  Uart("ttyS2", "");
  Uart("ttyS10", "pci");
  Uart("ttyS4", "pci");

  const std::string id = dev_ + "/serial/by-id/";
  // ttyUSB0 and ttyACM0 appear only under their by-id names, not a second time as bare devices.
  // Numbers sort by value, 2 before 10. A label drops "usb-" and the "-if00" part with what
  // follows, and turns each run of underscores into one space.
  const std::vector<SerialDeviceEntry> expected = {
      {id + "usb-Arduino__www.arduino.cc__0043_7563-if00",
       "Arduino www.arduino.cc 0043 7563 (ttyACM0)"},
      {id + "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0",
       "FTDI FT232R USB UART A50285BI (ttyUSB0)"},
      {dev_ + "/ttyUSB2", "ttyUSB2"},
      {dev_ + "/ttyUSB10", "ttyUSB10"},
      {dev_ + "/ttyS0", "ttyS0"},
      {dev_ + "/ttyS4", "ttyS4"},
      {dev_ + "/ttyS10", "ttyS10"},
      {"modem", "Eingebautes Modem"},
  };
  EXPECT_EQ(ListSerialDevices(dev_, sys_), expected);
}

TEST_F(SerialDeviceListTest, EmptyOrMissingTreesListTheModemAlone) {
  const std::vector<SerialDeviceEntry> modem = {{"modem", "Eingebautes Modem"}};
  EXPECT_EQ(ListSerialDevices(dev_, sys_), modem);
  EXPECT_EQ(ListSerialDevices(root_.File("none"), root_.File("none")), modem);
  // A by-id link whose target cannot be read still lists its name.
  fs::create_directories(dev_ + "/serial/by-id");
  // A plain file in place of a link, so there is no device name to add in brackets:
  // "pci-0000_00_1f-if00" gives just "0000 00 1f".
  std::ofstream(dev_ + "/serial/by-id/pci-0000_00_1f-if00").put('x');
  const auto entries = ListSerialDevices(dev_, sys_);
  // The link's entry and the modem; stops here if the list is shorter, before entries[0] is read.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].label, "0000 00 1f");
}

}  // namespace
}  // namespace korvane
