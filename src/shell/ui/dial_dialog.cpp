/*
 * Builds the one-field number dialog and converts what was typed for the caller, who reads
 * Number() after exec() has returned Accepted.
 */
#include "shell/ui/dial_dialog.h"

#include "platform/charset.h"
#include "toolkit/shade.h"

namespace korvane {

DialDialog::DialDialog(QWidget* parent)
    : KorvaneDialog(QString::fromUtf8("Wähle"), 173, 40, parent) {
  setObjectName(QStringLiteral("DIAL"));
  Place(new ShadeFrame(this, QStringLiteral("Telefonnummer:")), 8, 4, 100, 32, 102);
  number_ = Place(new QLineEdit(this), 12, 19, 94, 12, 350);
  number_->setMaxLength(kMaxNumber);
  AddOkButton(132, 10, 32, 20);
  Place(new ShadeLine(this, ShadeLine::Direction::Vertical), 120, 0, 2, 40, 103);
  number_->setFocus();
}

std::string DialDialog::Number() const {
  // Qt's text goes through UTF-8 on its way to ANSI.
  return Utf8ToAnsi(number_->text().toStdString());
}

}  // namespace korvane
