/*
 * Translates between the serial link's settings and the dialog's choices, in both directions,
 * through one table that pairs each button with a field and a value. Opening the dialog compares
 * the fields with the table; OK writes the checked values back into the link's own block. OK works
 * in a fixed order: devices, a fresh block, buttons, rate, flow control, reopening where needed,
 * and last the block applied to the port. Session flags, status and menu change only once that
 * last step has succeeded.
 */
#include "terminal/port_settings.h"

#include <cstring>

#include "platform/comm_configuration.h"
#include "platform/line_rate.h"
#include "session/menu_state.h"

namespace korvane {

namespace {

// The block of a port that was made unusable: everything 0 but binary mode and the limits.
constexpr uint16_t kRebuiltLimit = 10;

uint16_t FieldOf(const DeviceBlock& block, uint8_t portNumber, PortField field) {
  switch (field) {
    case PortField::BaudRate:
      return block.BaudRate;
    case PortField::PortNumber:
      return portNumber;
    case PortField::ByteSize:
      return block.ByteSize;
    case PortField::Parity:
      return block.Parity;
    case PortField::StopBits:
      return block.StopBits;
  }
  return 0;
}

void SetField(DeviceBlock& block, uint8_t& portNumber, PortField field, uint16_t value) {
  switch (field) {
    case PortField::BaudRate:
      block.BaudRate = value;
      break;
    case PortField::PortNumber:
      portNumber = static_cast<uint8_t>(value);
      break;
    case PortField::ByteSize:
      block.ByteSize = static_cast<uint8_t>(value);
      break;
    case PortField::Parity:
      block.Parity = static_cast<uint8_t>(value);
      break;
    case PortField::StopBits:
      block.StopBits = static_cast<uint8_t>(value);
      break;
  }
}

// A negative commId leaves Id at 0, which is why ApplyPortChoices must not apply the block while
// the session has no port.
DeviceBlock RebuiltBlock(int16_t commId) {
  DeviceBlock block;
  std::memset(&block, 0, sizeof block);
  block.Flags1 = DCB_F1_BINARY;
  block.XonLim = kRebuiltLimit;
  block.XoffLim = kRebuiltLimit;
  if (commId >= 0) block.Id = static_cast<uint8_t>(commId);
  return block;
}

}  // namespace

// An entry's position here is its index in PortChoices, so reordering the table changes what a
// stored choice means. The fastest rate is given as a code because 115200 does not fit the 16-bit
// value, whose limit is 65535.
const std::array<PortChoice, kPortChoiceCount>& PortChoiceTable() {
  static constexpr std::array<PortChoice, kPortChoiceCount> table = {{
      {101, "300", PortField::BaudRate, 300},
      {102, "1200", PortField::BaudRate, 1200},
      {103, "2400", PortField::BaudRate, 2400},
      {104, "4800", PortField::BaudRate, 4800},
      {105, "9600", PortField::BaudRate, 9600},
      {107, "COM 1", PortField::PortNumber, 0},
      {108, "COM 2", PortField::PortNumber, 1},
      {109, "8 Bits", PortField::ByteSize, 8},
      {110, "7 Bits", PortField::ByteSize, 7},
      {111, "gerade", PortField::Parity, 2},
      {112, "ungerade", PortField::Parity, 1},
      {113, "keine", PortField::Parity, 0},
      {114, "1 Bit", PortField::StopBits, 0},
      {115, "2 Bits", PortField::StopBits, 2},
      {116, "19200", PortField::BaudRate, 19200},
      {117, "38400", PortField::BaudRate, 38400},
      {118, "57600", PortField::BaudRate, 57600},
      {119, "115200", PortField::BaudRate, DCB_RATE_115200},
  }};
  return table;
}

// With 9600 baud, port 0, 8 data bits, parity 0 and stop bits 0, entries 4, 5, 7, 11 and 12 become
// 1. Stop bits of 1 would check neither button of that group.
PortChoices ChoicesFor(const DeviceBlock& block, uint8_t portNumber) {
  PortChoices choices{};
  const auto& table = PortChoiceTable();
  for (size_t i = 0; i < table.size(); ++i) {
    choices[i] = FieldOf(block, portNumber, table[i].field) == table[i].value ? 1 : 0;
  }
  return choices;
}

PortChoices OpenPortSettings(SerialLink& link) {
  GetCommState(link.PortId(), &link.Block());
  return ChoicesFor(link.Block(), link.PortNumber());
}

PortExtras OpenPortExtras(const SerialLink& link) {
  PortExtras extras;
  for (size_t port = 0; port < extras.devices.size(); ++port)
    extras.devices[port] = CommDevicePath(SerialLink::PortName(static_cast<uint8_t>(port)));
  extras.rate = link.Rate();
  extras.flow = FlowControlOf(link.Block());
  return extras;
}

// Hands the current devices and flow control back as they are, so only the buttons change
// anything: an unchanged device is skipped, and rate 0 selects the buttons' rate.
bool ApplyPortChoices(const PortChoices& choices, SerialLink& link,
                      const PortSettingsLinks& links) {
  PortExtras extras = OpenPortExtras(link);
  extras.rate = 0;  // the buttons' rate
  return ApplyPortChoices(choices, extras, link, links);
}

bool ApplyPortChoices(const PortChoices& choices, const PortExtras& extras, SerialLink& link,
                      const PortSettingsLinks& links) {
  // Another device for a port: from now on, and the port in use is opened again on it.
  bool moved = false;
  for (size_t port = 0; port < extras.devices.size(); ++port) {
    const std::string& device = extras.devices[port];
    if (device.empty() ||
        device == CommDevicePath(SerialLink::PortName(static_cast<uint8_t>(port))))
      continue;
    link.SetDevice(static_cast<uint8_t>(port), device);
    // Compares with the port number in use before the buttons are read, since SetPortNumber comes
    // later.
    if (port == link.PortNumber()) moved = true;
  }
  SessionState& session = links.session;
  DeviceBlock& block = link.Block();
  if (!session.PortFailed) {
    // Starts from the driver's present block, so that fields the dialog does not offer keep their
    // values.
    GetCommState(link.PortId(), &block);
  } else {
    block = RebuiltBlock(session.CommId);
  }

  // Kept because SetPortNumber overwrites it and the decision to reopen needs both numbers. If an
  // open COM1 gets a new device while COM2 is chosen, and the port is not lost, nothing is
  // reopened and the block goes to the port already open.
  const uint8_t portBefore = link.PortNumber();
  uint8_t portNumber = portBefore;
  const auto& table = PortChoiceTable();
  for (size_t i = 0; i < table.size(); ++i) {
    // A group with no checked button keeps the block's value; if two were checked, the later entry
    // would win.
    if (choices[i] == 1) SetField(block, portNumber, table[i].field, table[i].value);
  }
  link.SetPortNumber(portNumber);
  // A usable rate from the extras wins over the button: 250000 is set even with 9600 checked.
  // Otherwise the block's rate counts, and one that converts to 0 leaves the link's rate alone.
  if (extras.rate != 0 && extras.rate <= kMaxLineRate) {
    link.SetRate(extras.rate);
  } else if (BitsPerSecond(block.BaudRate) != 0) {
    link.SetRate(BitsPerSecond(block.BaudRate));
  }
  // Done for a rebuilt block too, whose flags were reduced to binary mode.
  SetFlowControl(block, extras.flow);

  // A port whose device went away is opened again, the chosen one, as at the start; a failure
  // is told as there. Another port is opened only when none ever was; otherwise the choice
  // waits for the next start.
  if (link.PortLost() || (moved && session.CommId >= 0 && portNumber == portBefore)) {
    if (!link.Reopen(portNumber)) return false;
    // The block must name the port as it is now open, since reopening may have given it another
    // id.
    block.Id = static_cast<uint8_t>(session.CommId);
  } else if (session.CommId < 0 && portNumber != portBefore) {
    // A failed opening leaves CommId negative, and the check below then returns false.
    session.CommId = link.OpenPort(portNumber);
    if (session.CommId >= 0) {
      block.Id = static_cast<uint8_t>(session.CommId);
      link.SetPortId(session.CommId);
    }
  }

  // Without a port the block's Id 0 could name someone else's port: nothing is applied then.
  if (session.CommId < 0 || link.ApplyBlock() != 0) return false;
  // From here typed characters go out on the line again instead of only being shown, and
  // PortOpened lets the exit procedure close the port.
  session.PortFailed = false;
  session.PortOpened = true;
  links.notices.Send(ShowStatus{});
  links.menu.SetPortUsable(true);
  return true;
}

}  // namespace korvane
