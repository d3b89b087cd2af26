// The dialog "Modem" (MODEMSET): the init string (at most 79 characters) and the dial prefix
// (at most 9) in two edits over OK and Cancel. It shows the strings it is given; after OK the
// edits say what the user typed.
#pragma once

#include <QLineEdit>
#include <string>

#include "toolkit/korvane_dialog.h"

namespace korvane {

class ModemDialog final : public KorvaneDialog {
 public:
  // The strings are ANSI, as the program keeps them.
  ModemDialog(const std::string& initString, const std::string& dialPrefix, QWidget* parent);

  std::string InitString() const;
  std::string DialPrefix() const;
  QLineEdit* InitEdit() const { return init_; }
  QLineEdit* PrefixEdit() const { return prefix_; }

 private:
  QLineEdit* init_;
  QLineEdit* prefix_;
};

}  // namespace korvane
