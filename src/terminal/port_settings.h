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

#include "platform/comm.h"
#include "session/menu_state.h"
#include "session/notices.h"
#include "session/session_state.h"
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

// OK with the checked buttons. Returns whether the block could be applied (the port works).
bool ApplyPortChoices(const PortChoices& choices, SerialLink& link, const PortSettingsLinks& links);

}  // namespace korvane
