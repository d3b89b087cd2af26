/*
 * Carries two ANSI strings into Unicode edits and back again: FromAnsi fills the edits at
 * construction, ToAnsi converts whenever a getter is called. Nothing is stored besides the edits
 * themselves.
 */
#include "shell/ui/modem_dialog.h"

#include "platform/charset.h"
#include "shell/modem_settings.h"
#include "toolkit/shade.h"

namespace korvane {

namespace {
QString FromAnsi(const std::string& text) {
  return QString::fromStdString(AnsiToUtf8(text));
}
std::string ToAnsi(const QString& text) {
  return Utf8ToAnsi(text.toStdString());
}
}  // namespace

ModemDialog::ModemDialog(const std::string& initString, const std::string& dialPrefix,
                         QWidget* parent)
    : KorvaneDialog(QStringLiteral("Modem"), 142, 94, parent) {
  setObjectName(QStringLiteral("MODEMSET"));
  AddOkButton(19, 67, 32, 20);
  AddCancelButton(90, 67, 32, 20);
  // Each frame is made before its edit, since later children lie on top: the edit (51 to 129
  // across) sits inside the frame (6 to 134).
  Place(new ShadeFrame(this, QStringLiteral("Init-String:")), 6, 5, 128, 18, 103);
  init_ = Place(new QLineEdit(FromAnsi(initString), this), 51, 8, 78, 12, 250);
  // A longer string passed in is cut to this limit too.
  init_->setMaxLength(static_cast<int>(ModemSettings::kMaxInitString));
  Place(new ShadeFrame(this, QString::fromUtf8("Wähl-Präfix:")), 6, 32, 128, 18, 105);
  prefix_ = Place(new QLineEdit(FromAnsi(dialPrefix), this), 51, 35, 78, 12, 251);
  prefix_->setMaxLength(static_cast<int>(ModemSettings::kMaxDialPrefix));
  Place(new ShadeLine(this, ShadeLine::Direction::Horizontal), 0, 59, 142, 2, 104);
  init_->setFocus();
}

// Reads the edit as it stands, also after Cancel, so callers must check the dialog's result first.
std::string ModemDialog::InitString() const {
  return ToAnsi(init_->text());
}

std::string ModemDialog::DialPrefix() const {
  return ToAnsi(prefix_->text());
}

}  // namespace korvane
