// The dialog "Wähle" (DIAL): a phone number of at most 14 characters and OK. There is no
// Cancel button; closing the dialog any other way (Escape, the window's close box) cancels.
#pragma once

#include <QLineEdit>
#include <string>

#include "toolkit/korvane_dialog.h"

namespace korvane {

class DialDialog final : public KorvaneDialog {
 public:
  static constexpr int kMaxNumber = 14;

  explicit DialDialog(QWidget* parent);

  // The number typed (ANSI).
  std::string Number() const;
  QLineEdit* NumberEdit() const { return number_; }

 private:
  QLineEdit* number_;
};

}  // namespace korvane
