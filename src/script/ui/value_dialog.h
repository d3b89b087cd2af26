// The dialog "Befehlswert" (VALUE) in which the user types a statement's value: one edit in
// the frame "Wert:" over OK and Cancel. For a DELAY it takes the duration in milliseconds,
// digits only from 0 to 65535, with "ms" after the edit; for the other kinds their text, at
// most 39 characters of the program's character set. OK is enabled only while the entry is
// one the statement can take.
#pragma once

#include <QLineEdit>
#include <string>

#include "script/statement_value.h"
#include "toolkit/korvane_dialog.h"

namespace korvane {

class ValueDialog final : public KorvaneDialog {
 public:
  // `initial` is UTF-8 (InitialValueEntry).
  ValueDialog(ValueEntry entry, const std::string& initial, QWidget* parent);

  // The entry as typed, UTF-8.
  std::string Entry() const;
  QLineEdit* Edit() const { return edit_; }

  // Closes with OK only when the entry is acceptable.
  void accept() override;

 private:
  QLineEdit* edit_;
  OkButton* ok_;
};

}  // namespace korvane
