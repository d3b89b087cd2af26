/*
 * Builds a password prompt whose height follows the number of prompt lines, and hands out the
 * typed text as UTF-8 in a SecretText. TakeSecret empties the line as it reads, and the destructor
 * calls it once more for a dialog that was cancelled or never read.
 */
#include "shell/ui/secret_dialog.h"

#include <QByteArray>
#include <QLabel>
#include <algorithm>

namespace korvane {
namespace {

// In dialog units.
constexpr int kWidth = 220;
constexpr int kMargin = 8;
constexpr int kLineHeight = 9;
constexpr int kEditHeight = 12;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 16;
constexpr int kMaxLines = 12;
constexpr int kMaxSecret = 1024;

// The prompt's lines, as many as are shown.
int LinesOf(const QString& prompt) {
  // Two carriage returns make 3 lines, 27 units high; from 12 lines on the height stays the same.
  return static_cast<int>(std::clamp<qsizetype>(prompt.count('\r') + 1, 1, kMaxLines));
}

}  // namespace

// The four margins lie above the prompt, above the edit, above the buttons and below them: one
// line gives 32 + 9 + 12 + 16 = 69 units.
SecretDialog::SecretDialog(const QString& caption, const QString& prompt, QWidget* parent)
    : KorvaneDialog(caption, kWidth,
                    kMargin * 4 + kLineHeight * LinesOf(prompt) + kEditHeight + kButtonHeight,
                    parent) {
  setObjectName(QStringLiteral("SECRET"));
  const int lines = LinesOf(prompt);
  QString shown = prompt;
  shown.replace('\r', '\n');
  auto* label = Place(new QLabel(shown, this), kMargin, kMargin, kWidth - 2 * kMargin,
                      kLineHeight * lines, 101);
  label->setTextFormat(Qt::PlainText);  // a host's prompt is text, never markup
  label->setWordWrap(true);
  const int editY = kMargin * 2 + kLineHeight * lines;
  edit_ = Place(new QLineEdit(this), kMargin, editY, kWidth - 2 * kMargin, kEditHeight, 102);
  edit_->setEchoMode(QLineEdit::Password);
  // Counts UTF-16 units, not bytes: 1024 of them can become up to 3072 bytes of UTF-8.
  edit_->setMaxLength(kMaxSecret);
  edit_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
  const int buttonY = editY + kEditHeight + kMargin;
  AddOkButton(kWidth / 2 - kButtonWidth - kMargin / 2, buttonY, kButtonWidth, kButtonHeight);
  AddCancelButton(kWidth / 2 + kMargin / 2, buttonY, kButtonWidth, kButtonHeight);
  edit_->setFocus();
}

SecretDialog::~SecretDialog() {
  // The edit still exists here, because child widgets go only in the base destructor.
  TakeSecret();  // nothing typed outlives the dialog
}

SecretText SecretDialog::TakeSecret() {
  QString text = edit_->text();
  QByteArray utf8 = text.toUtf8();
  // Must come before the fill below, or the secret would be built from zeros.
  SecretText secret(utf8.constData(), static_cast<size_t>(utf8.size()));
  utf8.fill('\0');
  text.fill(QChar(u'\0'));
  // Puts in as many blanks as there were characters before clearing; a second call finds an empty
  // line and returns an empty secret.
  edit_->setText(QString(edit_->text().size(), QChar(u' ')));
  edit_->clear();
  return secret;
}

}  // namespace korvane
