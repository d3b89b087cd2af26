// A group of radio buttons in a dialog, as the old dialogs had them: one of them checked, and
// the group one stop of the Tab key, which lands on the checked button (on the first while none
// is checked); the arrow keys move through the group and check as they go. The group's label
// carries its mnemonic: the mnemonic moves the focus to the checked button and changes nothing
// (a label whose buddy is a button would click it).
#pragma once

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>

namespace korvane {

class RadioGroup final : public QButtonGroup {
 public:
  explicit RadioGroup(QObject* parent);

  // Adds the button at the end of the group.
  void Add(QAbstractButton* button);
  // Where the focus goes into the group: the checked button, else the first.
  QAbstractButton* FocusTarget() const;

 private:
  // Only the focus target takes the focus from the Tab key; the others take it from the mouse
  // and the arrow keys.
  void UpdateTabStop();
};

class RadioGroupLabel final : public QLabel {
 public:
  RadioGroupLabel(const QString& text, RadioGroup& group, QWidget* parent);

 protected:
  bool event(QEvent* event) override;

 private:
  RadioGroup& group_;
};

}  // namespace korvane
