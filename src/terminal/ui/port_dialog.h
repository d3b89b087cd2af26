// The dialog "Schnittstellen-Parameter" (COMDLG): five groups of radio buttons (speed in two
// columns, port, data bits, parity, stop bits) over OK and Cancel. It shows the checked
// buttons it is given and, after OK, says which are checked; what the choices do is
// port_settings.h's. Each group is one Tab stop, on its checked button; a group label's mnemonic
// moves the focus there and checks nothing. Each COM button tells the device path it stands for
// in its tool tip.
#pragma once

#include <QRadioButton>
#include <array>

#include "terminal/port_settings.h"
#include "toolkit/korvane_dialog.h"

namespace korvane {

class PortDialog final : public KorvaneDialog {
 public:
  PortDialog(const PortChoices& choices, QWidget* parent);

  // The buttons' states now (after OK: the user's choices).
  PortChoices Choices() const;
  QRadioButton* Button(int entry) const { return buttons_.at(static_cast<size_t>(entry)); }

 private:
  std::array<QRadioButton*, kPortChoiceCount> buttons_{};
};

}  // namespace korvane
