// The dialog that asks for a secret for an SSH login (a password, a key's passphrase, a host's
// own question): the prompt, one line whose input is hidden, OK and "Abbrechen". What was typed
// is taken once, into a SecretText, and the line and every copy of it are wiped.
#pragma once

#include <QLineEdit>
#include <QString>

#include "platform/modem/secret_text.h"
#include "toolkit/korvane_dialog.h"

namespace korvane {

class SecretDialog final : public KorvaneDialog {
 public:
  // caption and prompt in UTF-8 as SshQuestions carries them ("\r" starts a line).
  SecretDialog(const QString& caption, const QString& prompt, QWidget* parent);
  ~SecretDialog() override;

  // What was typed; the line is empty afterwards.
  SecretText TakeSecret();
  QLineEdit* SecretEdit() const { return edit_; }

 private:
  QLineEdit* edit_;
};

}  // namespace korvane
