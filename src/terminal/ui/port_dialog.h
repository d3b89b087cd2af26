// The dialog "Schnittstellen-Parameter" (COMDLG): five groups of radio buttons (speed in two
// columns, port, data bits, parity, stop bits) over OK and Cancel. It shows the checked
// buttons it is given and, after OK, says which are checked; what the choices do is
// port_settings.h's. Each group is one Tab stop, on its checked button; a group label's mnemonic
// moves the focus there and checks nothing. Each COM button tells the device path it stands for
// in its tool tip. Right of the groups: the device of each port, on the row of its COM button,
// picked from the devices present or typed; the rate, typed or picked (up to 4,000,000 bit/s;
// a rate button sets it, and a rate typed that a button stands for checks that button); and
// the flow control.
#pragma once

#include <QComboBox>
#include <QRadioButton>
#include <array>
#include <vector>

#include "platform/serial_device_list.h"
#include "terminal/port_settings.h"
#include "toolkit/korvane_dialog.h"

namespace korvane {

class PortDialog final : public KorvaneDialog {
 public:
  // `devices` are offered for both ports.
  PortDialog(const PortChoices& choices, const PortExtras& extras,
             const std::vector<SerialDeviceEntry>& devices, QWidget* parent);
  // With the devices the ports stand for now, the rate of the checked button, no flow control
  // and no devices to pick from.
  PortDialog(const PortChoices& choices, QWidget* parent);

  // The buttons' states now (after OK: the user's choices).
  PortChoices Choices() const;
  // The devices, the rate (0 when what is typed is none) and the flow control now.
  PortExtras Extras() const;
  QRadioButton* Button(int entry) const { return buttons_.at(static_cast<size_t>(entry)); }
  QComboBox* Device(int port) const { return devices_.at(static_cast<size_t>(port)); }
  QComboBox* Rate() const { return rate_; }
  QRadioButton* Flow(FlowControl flow) const { return flows_.at(static_cast<size_t>(flow)); }

 private:
  void RateTyped(const QString& text);

  std::array<QRadioButton*, kPortChoiceCount> buttons_{};
  std::array<QComboBox*, 2> devices_{};
  QComboBox* rate_ = nullptr;
  std::array<QRadioButton*, 3> flows_{};
};

}  // namespace korvane
