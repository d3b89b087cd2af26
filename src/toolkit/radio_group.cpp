#include "toolkit/radio_group.h"

#include <QEvent>

namespace korvane {

RadioGroup::RadioGroup(QObject* parent) : QButtonGroup(parent) {
  setExclusive(true);
  connect(this, &QButtonGroup::buttonToggled, this, [this] { UpdateTabStop(); });
}

void RadioGroup::Add(QAbstractButton* button) {
  addButton(button);
  UpdateTabStop();
}

QAbstractButton* RadioGroup::FocusTarget() const {
  if (QAbstractButton* checked = checkedButton()) return checked;
  const QList<QAbstractButton*> all = buttons();
  return all.isEmpty() ? nullptr : all.front();
}

void RadioGroup::UpdateTabStop() {
  const QAbstractButton* target = FocusTarget();
  if (target == nullptr) return;  // no buttons
  for (QAbstractButton* button : buttons()) {
    button->setFocusPolicy(button == target ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

RadioGroupLabel::RadioGroupLabel(const QString& text, RadioGroup& group, QWidget* parent)
    : QLabel(text, parent), group_(group) {
  // The buddy makes the mnemonic a shortcut of this label (and underlines it); what the
  // shortcut does is this label's own.
  setBuddy(group.FocusTarget());
}

bool RadioGroupLabel::event(QEvent* event) {
  if (event->type() == QEvent::Shortcut) {
    if (QAbstractButton* target = group_.FocusTarget()) target->setFocus(Qt::ShortcutFocusReason);
    return true;
  }
  return QLabel::event(event);
}

}  // namespace korvane
