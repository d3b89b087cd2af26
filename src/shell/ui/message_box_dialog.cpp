/*
 * Turns one word of message box flags into a modal dialog: the low hex digit picks the buttons,
 * the next digit the icon, and MB_DEFBUTTON2 the standing button. The constructor notes every
 * button with its answer in buttons_, and Button and EndingAnswer later search that list. Buttons,
 * Escape and the close box all end in done() with an answer code, which exec() returns. For Escape
 * and the close box that code is escape_result_; while it is 0 they leave the box open.
 */
#include "shell/ui/message_box_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "session/user_questions.h"
#include "toolkit/korvane_dialog.h"
#include "toolkit/sans_serif_font.h"

namespace korvane {

namespace {

// Answer codes beyond the four the program asks for; the box offers these groups too.
constexpr int16_t kIdAbort = 3;
constexpr int16_t kIdRetry = 4;
constexpr int16_t kIdIgnore = 5;

// Looks only at the second hex digit, so the button group cannot disturb it: 0x24 gives 0x20 here,
// the question mark, and 4 in ButtonsFor, Yes and No.
QStyle::StandardPixmap IconFor(uint16_t flags) {
  switch (flags & 0xF0) {
    case MB_ICONHAND:
      return QStyle::SP_MessageBoxCritical;
    case MB_ICONQUESTION:
      return QStyle::SP_MessageBoxQuestion;
    case MB_ICONEXCLAMATION:
      return QStyle::SP_MessageBoxWarning;
    case MB_ICONASTERISK:
      return QStyle::SP_MessageBoxInformation;
    default:
      // Doubles as the mark the constructor tests before it makes a picture label.
      return QStyle::SP_CustomBase;  // no icon
  }
}

}  // namespace

// An unknown group falls back to a single OK, so the list is never empty.
std::vector<MessageBoxDialog::ButtonChoice> MessageBoxDialog::ButtonsFor(uint16_t flags) {
  switch (flags & 0x0F) {
    case 0x01:
      return {{"OK", IDOK}, {"Abbrechen", IDCANCEL}};
    case 0x02:
      return {{"Abbruch", kIdAbort}, {"Wiederholen", kIdRetry}, {"Ignorieren", kIdIgnore}};
    case MB_YESNOCANCEL:
      return {{"Ja", IDYES}, {"Nein", IDNO}, {"Abbrechen", IDCANCEL}};
    case MB_YESNO:
      return {{"Ja", IDYES}, {"Nein", IDNO}};
    case 0x05:
      return {{"Wiederholen", kIdRetry}, {"Abbrechen", IDCANCEL}};
    default:
      return {{"OK", IDOK}};
  }
}

QString MessageBoxDialog::DisplayText(const QString& text) {
  QString shown = text;
  // The pair goes first; otherwise "\r\n" would turn into two line breaks.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QChar('\r'), QChar('\n'));
  return shown;
}

MessageBoxDialog::MessageBoxDialog(const QString& text, const QString& caption, uint16_t flags,
                                   QWidget* parent)
    : QDialog(parent, kModalDialogFlags), text_(text) {
  setFont(DialogFont());
  setWindowTitle(caption);
  setModal(true);
  setObjectName(QStringLiteral("MessageBox"));

  auto* top = new QHBoxLayout;
  const QStyle::StandardPixmap icon = IconFor(flags);
  if (icon != QStyle::SP_CustomBase) {
    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("icon"));
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    picture->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(size, size));
    picture->setAlignment(Qt::AlignTop);
    top->addWidget(picture);
  }
  auto* label = new QLabel(DisplayText(text));
  label->setObjectName(QStringLiteral("text"));
  // Plain text keeps Qt from reading a message that contains angle brackets as markup.
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  // A long line wraps at a readable width instead of stretching the box across the screen.
  constexpr int kWrapWidth = 420;
  // Measured before wrapping is on, so this is the width of the longest line; a short text keeps
  // its narrow box.
  if (label->sizeHint().width() > kWrapWidth) {
    label->setWordWrap(true);
    label->setMinimumWidth(kWrapWidth);
  }
  top->addWidget(label, 1);

  auto* row = new QHBoxLayout;
  row->addStretch(1);
  const std::vector<ButtonChoice> choices = ButtonsFor(flags);
  for (const ButtonChoice& choice : choices) {
    auto* button = new QPushButton(choice.text);
    const int16_t result = choice.result;
    // The answer is captured by value, because the loop's variables are gone when the click comes.
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    row->addWidget(button);
    buttons_.emplace_back(button, result);
    if (result == IDCANCEL) escape_result_ = IDCANCEL;
  }
  row->addStretch(1);
  // A box with only OK answers OK to Escape; one with Cancel answers Cancel; the others
  // (Yes/No, Abort/Retry/Ignore) insist on a button.
  if (choices.size() == 1) escape_result_ = IDOK;
  if (!buttons_.empty()) {
    // MB_DEFBUTTON2 lies outside both digits read above. With a single button it is ignored and
    // the first one stands.
    const bool second = (flags & MB_DEFBUTTON2) != 0 && buttons_.size() > 1;
    QPushButton* standing = second ? buttons_[1].first : buttons_.front().first;
    standing->setDefault(true);
    standing->setFocus();
  }

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(row);
  // The box keeps the size its contents ask for, and the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

QPushButton* MessageBoxDialog::Button(int16_t result) const {
  for (const auto& [button, answer] : buttons_) {
    if (answer == result) return button;
  }
  return nullptr;
}

// No wins even over Cancel: Yes/No/Cancel ends with No, OK/Cancel with Cancel, and
// Abort/Retry/Ignore, which has neither, with its first answer, 3.
int16_t MessageBoxDialog::EndingAnswer() const {
  if (Button(IDNO) != nullptr) return IDNO;
  if (escape_result_ != 0) return escape_result_;
  return buttons_.empty() ? int16_t{IDOK} : buttons_.front().second;
}

void MessageBoxDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (escape_result_ != 0) done(escape_result_);
    // Accepted even when nothing happens, so that the key does not travel on to the parent.
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Replaces QDialog's version, which would end exec() with 0, a code that no button here has.
void MessageBoxDialog::reject() {
  // The close box counts like Escape.
  if (escape_result_ != 0) done(escape_result_);
}

}  // namespace korvane
