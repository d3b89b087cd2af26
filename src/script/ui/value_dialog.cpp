/*
 * Builds the value dialog for either a duration or a text and keeps OK in step with the entry. A
 * validator attached to the edit judges each change; its verdict, read through hasAcceptableInput,
 * both enables the button and decides whether accept may close the dialog.
 */
#include "script/ui/value_dialog.h"

#include <QLabel>
#include <QValidator>

#include "toolkit/shade.h"

namespace korvane {

namespace {

// The edit's id and, for a duration, its narrower width with the unit beside it.
constexpr int kEditId = 5000;
constexpr int kDurationEditWidth = 60;

// Lets only entries through that the statement can take; a duration may pass through
// intermediate states (empty, or too large) while it is typed.
class EntryValidator final : public QValidator {
 public:
  EntryValidator(ValueEntry entry, QObject* parent) : QValidator(parent), entry_(entry) {}

  State validate(QString& input, int&) const override {
    const std::string text = input.toStdString();
    if (entry_ == ValueEntry::Text) {
      // Text has no intermediate state: an edit that would make it unacceptable is refused
      // outright.
      return IsValidValueEntry(ValueEntry::Text, text) ? Acceptable : Invalid;
    }
    if (text.size() > static_cast<std::size_t>(kMaxDurationDigits)) return Invalid;
    for (const char c : text) {
      if (c < '0' || c > '9') return Invalid;
    }
    // Digits alone are not enough: 70000 can be typed but stays Intermediate, as does an empty
    // edit, so OK is disabled until the number is in range.
    return ParseDuration(text) ? Acceptable : Intermediate;
  }

 private:
  ValueEntry entry_;
};

}  // namespace

ValueDialog::ValueDialog(ValueEntry entry, const std::string& initial, QWidget* parent)
    : KorvaneDialog(QStringLiteral("Befehlswert"), 156, 60, parent) {
  setObjectName(QStringLiteral("VALUE"));
  Place(new ShadeFrame(this, QStringLiteral("Wert:")), 10, 7, 136, 18, 102);
  edit_ = new QLineEdit(this);
  if (entry == ValueEntry::Duration) {
    Place(edit_, 34, 10, kDurationEditWidth, 12, kEditId);
    edit_->setMaxLength(kMaxDurationDigits);
    Place(new QLabel(QString::fromUtf8(kDurationUnit), this), 98, 11, 20, 10);
  } else {
    Place(edit_, 34, 10, 108, 12, kEditId);
    edit_->setMaxLength(kMaxValueText);
  }
  // The edit is the validator's parent and deletes it.
  edit_->setValidator(new EntryValidator(entry, edit_));
  edit_->setText(QString::fromStdString(initial));
  ok_ = AddOkButton(22, 37, 32, 20);
  AddCancelButton(98, 37, 32, 20);
  Place(new ShadeLine(this, ShadeLine::Direction::Horizontal), 0, 31, 156, 2, 103);

  // The initial text was set before textChanged is connected, so the button's first state has to
  // be set by hand.
  ok_->setEnabled(edit_->hasAcceptableInput());
  connect(edit_, &QLineEdit::textChanged, this,
          [this] { ok_->setEnabled(edit_->hasAcceptableInput()); });
  edit_->selectAll();
  edit_->setFocus();
}

std::string ValueDialog::Entry() const {
  return edit_->text().toStdString();
}

void ValueDialog::accept() {
  // accept can be called without the button, so the entry is checked again; an unacceptable one
  // leaves the dialog open.
  if (!edit_->hasAcceptableInput()) return;
  KorvaneDialog::accept();
}

}  // namespace korvane
