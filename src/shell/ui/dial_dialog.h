// The dialog "Wähle" (DIAL): a phone number of at most 39 characters, as many as a number of
// the phone directory, so that "host:port" for the built-in modem fits as well; and OK. There
// is no Cancel button; closing the dialog any other way (Escape, the window's close box)
// cancels.
#pragma once

#include <QLineEdit>
#include <string>

#include "session/session_state.h"
#include "toolkit/korvane_dialog.h"

namespace korvane {

class DialDialog final : public KorvaneDialog {
 public:
  static constexpr int kMaxNumber = static_cast<int>(kMaxNumberToDial);

  explicit DialDialog(QWidget* parent);

  // The number typed (ANSI).
  std::string Number() const;
  QLineEdit* NumberEdit() const { return number_; }

 private:
  QLineEdit* number_;
};

}  // namespace korvane
