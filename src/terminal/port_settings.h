// The port settings dialog's rules, without a window: its eighteen radio buttons in five groups
// (speed, port, data bits, parity, stop bits), which of them the current settings check, and
// what OK does with the choices. OK writes the choices into the serial link's device block and
// applies it to the port at once; it opens the chosen port only when no port was ever opened
// (otherwise a new port number takes effect at the next start, through KORVANE.PRM); when the
// block can be applied the port counts as working again and the dial and directory commands
// are enabled. This is also the way back from a port made unusable by a line error, and from
// one whose device went away: that port is opened again, or the user is told it cannot be.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/comm.h"
#include "session/menu_state.h"
#include "session/notices.h"
#include "session/session_state.h"
#include "terminal/flow_control.h"
#include "terminal/serial_link.h"

namespace korvane {

// Which setting a radio button stands for.
enum class PortField : uint8_t { BaudRate, PortNumber, ByteSize, Parity, StopBits };

struct PortChoice {
  uint16_t id;       // the button's control id
  const char* text;  // its text (UTF-8)
  PortField field;
  uint16_t value;  // the field's value when the button is checked
};

inline constexpr int kPortChoiceCount = 18;

// The buttons in the order of their entries: 300 ... 9600 (0 to 4), COM 1 and COM 2, 8 and 7
// bits, even, odd and no parity, one and two stop bits (5 to 13), then the speeds of the
// second column, 19200 ... 115200 (14 to 17).
const std::array<PortChoice, kPortChoiceCount>& PortChoiceTable();

// One entry per button, 1 when it is checked.
using PortChoices = std::array<uint16_t, kPortChoiceCount>;

// The buttons the settings check: one per group whose field has a value of the table; a value
// outside it (a rate the dialog does not offer) checks no button of that group.
PortChoices ChoicesFor(const DeviceBlock& block, uint8_t portNumber);

// Command 2's set-up: the link's block refreshed from the driver, and the buttons it checks.
PortChoices OpenPortSettings(SerialLink& link);

struct PortSettingsLinks {
  SessionState& session;
  MenuState& menu;
  MainWindowNotices& notices;
};

// What the dialog offers beside its radio buttons: the device each port stands for, the rate
// typed or picked, and the flow control.
struct PortExtras {
  std::array<std::string, 2> devices;  // COM1's and COM2's device path, or "modem"
  uint32_t rate = 0;                   // bits per second; 0 or above the highest: the buttons'
  FlowControl flow = FlowControl::None;

  bool operator==(const PortExtras&) const = default;
};

// Command 2's set-up of the extras: the devices the ports stand for now, the link's rate and
// the flow control of its block (call after OpenPortSettings).
PortExtras OpenPortExtras(const SerialLink& link);

// OK with the checked buttons. Returns whether the block could be applied (the port works).
bool ApplyPortChoices(const PortChoices& choices, SerialLink& link, const PortSettingsLinks& links);
// OK with the extras as well: a port given another device stands for it from now on (and in
// KORVANE.INI); when it is the port in use, the port is opened again on the new device at once
// (a failure is told as at the start). The rate, where it is one, takes the place of the rate
// buttons' (any rate up to 4,000,000 bit/s), and the flow control sets the block's flags.
bool ApplyPortChoices(const PortChoices& choices, const PortExtras& extras, SerialLink& link,
                      const PortSettingsLinks& links);

}  // namespace korvane
