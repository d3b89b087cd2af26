// The dialog "Info über Korvane" (ABOUTDLG): the start-up picture on a picture button in a
// shade frame, one line of credits with the version below it, and OK.
#pragma once

#include <QLabel>

#include "toolkit/korvane_dialog.h"

namespace korvane {

// The credits line, with the program's version.
QString AboutCredits();

class AboutDialog final : public KorvaneDialog {
 public:
  explicit AboutDialog(QWidget* parent);
  QLabel* Credits() const { return credits_; }

 private:
  QLabel* credits_;
};

}  // namespace korvane
