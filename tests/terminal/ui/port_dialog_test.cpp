#include "terminal/ui/port_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "support/comm_configuration_scope.h"
#include "support/qt_app.h"
#include "support/ui/table_place.h"

namespace korvane {
namespace {

PortChoices Checked(std::initializer_list<int> entries) {
  PortChoices choices{};
  for (int e : entries) choices[static_cast<size_t>(e)] = 1;
  return choices;
}

TEST(PortDialogTest, ControlsStandAtTheirPlacesWithTheirTexts) {
  testing::TestApp();
  PortDialog dialog(Checked({2, 5, 7, 11, 12}), nullptr);
  EXPECT_EQ(dialog.windowTitle(), "Schnittstellen-Parameter");
  // The speeds take a second column; the groups right of them move over by its width. The
  // devices, the rate and the flow control stand right of the groups.
  EXPECT_EQ(dialog.size(), dialog.Units().Size(340, 133));
  const struct {
    int id;
    const char* text;
    int x, y, w, h;
  } controls[] = {
      {101, "300", 13, 24, 32, 10},       {105, "9600", 13, 69, 32, 9},
      {116, "19200", 48, 24, 34, 10},     {119, "115200", 48, 57, 34, 10},
      {107, "COM 1", 100, 22, 32, 10},    {108, "COM 2", 100, 34, 32, 10},
      {109, "8 Bits", 101, 63, 32, 10},   {110, "7 Bits", 101, 73, 32, 10},
      {111, "gerade", 152, 20, 38, 10},   {112, "ungerade", 152, 29, 42, 10},
      {113, "keine", 152, 38, 40, 10},    {114, "1 Bit", 153, 63, 32, 10},
      {115, "2 Bits", 153, 73, 32, 10},   {1001, nullptr, 8, 18, 79, 66},
      {1005, nullptr, 146, 60, 48, 24},   {1, "OK", 20, 105, 32, 20},
      {2, "Abbrechen", 142, 105, 32, 20}, {106, nullptr, 0, 96, 340, 2},
      {1006, nullptr, 210, 18, 122, 28},  {120, nullptr, 213, 20, 116, 12},
      {121, nullptr, 213, 32, 116, 12},   {122, nullptr, 210, 61, 50, 12},
      {1007, nullptr, 266, 60, 66, 33},   {123, "keine", 271, 62, 58, 10},
      {124, "RTS/CTS", 271, 72, 58, 10},  {125, "XON/XOFF", 271, 82, 58, 10},
  };
  for (const auto& c : controls) {
    auto* control = dialog.findChild<QWidget*>(QString::number(c.id));
    ASSERT_NE(control, nullptr) << c.id;
    testing::ExpectAtTablePlace(*control, dialog.Units().Rect(c.x, c.y, c.w, c.h));
    if (c.text != nullptr) {
      EXPECT_EQ(control->property("text").toString(), QString::fromUtf8(c.text)) << c.id;
    }
  }
  QStringList labels;
  for (QLabel* label : dialog.findChildren<QLabel*>()) labels << label->text();
  labels.sort();
  EXPECT_EQ(labels, (QStringList{"&Baudrate", "&Datenbits", "&Gerät", "&Parität", "&Rate (bit/s)",
                                 "&Schnittstelle", "F&lusssteuerung", "Sto&pbits"}));
}

TEST(PortDialogTest, ShowsTheCheckedButtonsAndGivesBackTheChoice) {
  testing::TestApp();
  testing::CommConfigurationScope ports;
  ports.SetPort(2, "/dev/ttyUSB7");
  PortDialog dialog(Checked({2, 5, 7, 11, 12}), nullptr);
  EXPECT_EQ(dialog.Choices(), Checked({2, 5, 7, 11, 12}));
  EXPECT_EQ(dialog.Button(6)->toolTip(), "/dev/ttyUSB7");
  EXPECT_EQ(dialog.Button(5)->toolTip(), QString::fromStdString(CommDevicePath("COM1")));
  dialog.Button(4)->click();  // 9600
  dialog.Button(6)->click();  // COM 2
  EXPECT_EQ(dialog.Choices(), Checked({4, 6, 7, 11, 12})) << "one button per group";
  dialog.Button(17)->click();  // 115200, in the second column of the same group
  EXPECT_EQ(dialog.Choices(), Checked({6, 7, 11, 12, 17}));

  // A rate the dialog does not offer: no speed button is checked.
  PortDialog unknownRate(Checked({5, 7, 11, 12}), nullptr);
  EXPECT_EQ(unknownRate.Choices(), Checked({5, 7, 11, 12}));
}

TEST(PortDialogTest, ReturnAnswersOkAndEscapeCancels) {
  testing::TestApp();
  for (const auto& [key, result] :
       {std::pair{Qt::Key_Return, QDialog::Accepted}, {Qt::Key_Escape, QDialog::Rejected}}) {
    PortDialog dialog(Checked({2, 5, 7, 11, 12}), nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClick(&dialog, key);
    EXPECT_EQ(dialog.result(), result);
  }
}

// The group labels' mnemonics move the focus to their group's checked button and check
// nothing, so Alt+B, Return keeps the speed; "&Parität" and "Sto&pbits" share their letter and
// take turns. A group without a checked button takes the focus on its first.
TEST(PortDialogTest, MnemonicsMoveTheFocusToTheCheckedButtonAndChangeNothing) {
  testing::TestApp();
  const PortChoices start = Checked({2, 5, 7, 11, 12});  // 2400, COM 1, 8 bits, none, 1 stop bit
  PortDialog dialog(start, nullptr);
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  const struct {
    Qt::Key key;
    int focused;  // entry
  } mnemonics[] = {{Qt::Key_B, 2},  {Qt::Key_S, 5},  {Qt::Key_D, 7},
                   {Qt::Key_P, 11}, {Qt::Key_P, 12}, {Qt::Key_B, 2}};
  for (const auto& m : mnemonics) {
    QTest::keyClick(&dialog, m.key, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), dialog.Button(m.focused)) << m.focused;
    EXPECT_EQ(dialog.Choices(), start) << m.focused;
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Choices(), start);

  PortDialog unknownRate(Checked({5, 7, 11, 12}), nullptr);
  unknownRate.show();
  unknownRate.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&unknownRate));
  QTest::keyClick(&unknownRate, Qt::Key_B, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), unknownRate.Button(0));
  EXPECT_EQ(unknownRate.Choices(), Checked({5, 7, 11, 12}));
}

// Tab stops once in each group, on its checked button; the arrow keys move through the group
// and check as they go, and Tab comes back to the button checked last.
TEST(PortDialogTest, TabLandsOnEachGroupsCheckedButton) {
  testing::TestApp();
  PortDialog dialog(Checked({2, 5, 7, 11, 12}), nullptr);
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  dialog.Button(2)->setFocus();
  for (int entry : {5, 7, 11, 12}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dialog.Button(entry)) << entry;
  }
  // Then the fields right of the groups, and OK.
  for (int id : {120, 121, 122, 123, 1}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dialog.findChild<QWidget*>(QString::number(id))) << id;
  }

  dialog.Button(11)->setFocus();                             // "keine"
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);  // "ungerade", checked
  EXPECT_EQ(dialog.Choices(), Checked({2, 5, 7, 10, 12}));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), dialog.Button(12));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), dialog.Button(10));
}

// The fields right of the groups: each port's device picked by its label or typed as a path,
// the rate typed (a button's rate checks that button; a button sets the rate), and the flow
// control.
TEST(PortDialogTest, TheDeviceTheRateAndTheFlowControlAreShownAndGivenBack) {
  testing::TestApp();
  const std::vector<SerialDeviceEntry> present = {
      {"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0", "FTDI FT232R (ttyUSB0)"},
      {"/dev/ttyACM0", "ttyACM0"},
      {"modem", "Eingebautes Modem"}};
  const PortExtras start{{"/dev/ttyACM0", "/dev/odd"}, 250000, FlowControl::RtsCts};
  PortDialog dialog(Checked({2, 5, 7, 11, 12}), start, present, nullptr);
  EXPECT_EQ(dialog.Device(0)->currentText(), "ttyACM0");
  EXPECT_EQ(dialog.Device(1)->currentText(), "/dev/odd");
  EXPECT_EQ(dialog.Device(0)->count(), 3);
  EXPECT_EQ(dialog.Rate()->currentText(), "250000");
  EXPECT_TRUE(dialog.Flow(FlowControl::RtsCts)->isChecked());
  EXPECT_EQ(dialog.Extras(), start);

  dialog.Device(0)->setCurrentIndex(2);
  dialog.Device(1)->setEditText("/dev/ttyUSB9");
  dialog.Flow(FlowControl::XonXoff)->setChecked(true);
  dialog.Rate()->setEditText("57600");
  EXPECT_TRUE(dialog.Button(16)->isChecked()) << "57600 has a button";
  EXPECT_EQ(dialog.Extras(), (PortExtras{{"modem", "/dev/ttyUSB9"}, 57600, FlowControl::XonXoff}));
  dialog.Button(4)->click();  // 9600
  EXPECT_EQ(dialog.Rate()->currentText(), "9600");
  dialog.Rate()->setEditText("");
  EXPECT_EQ(dialog.Extras().rate, 0u) << "nothing typed: the buttons' rate";
}

}  // namespace
}  // namespace korvane
