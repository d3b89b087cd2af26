#include "terminal/ui/port_dialog.h"

#include <vector>

#include "platform/comm_configuration.h"
#include "terminal/serial_link.h"
#include "toolkit/radio_group.h"
#include "toolkit/shade.h"

namespace korvane {

namespace {

// One radio button of a group: its entry in the choice table and its place.
struct RadioPlace {
  int entry;
  int x, y, width, height;
};

// A group of the dialog: its label, its frame and its buttons in their tab order.
struct Group {
  const char* label;
  int labelX, labelY, labelWidth;
  int frameId;
  int frameX, frameY, frameWidth, frameHeight;
  std::vector<RadioPlace> buttons;
};

// The speeds take two columns: 300 to 9600, then 19200 to 115200. Everything right of them
// stands this much further right than in a dialog of one column, and the dialog is as much
// wider.
constexpr int kSecondColumnX = 48;
constexpr int kSecondColumnWidth = 34;
constexpr int kShift = 38;

const std::vector<Group>& Groups() {
  static const std::vector<Group> groups = {
      {"&Baudrate",
       8,
       10,
       41,
       1001,
       8,
       18,
       41 + kShift,
       66,
       {{0, 13, 24, 32, 10},
        {1, 13, 35, 32, 10},
        {2, 13, 46, 32, 10},
        {3, 13, 57, 32, 10},
        {4, 13, 69, 32, 9},
        {14, kSecondColumnX, 24, kSecondColumnWidth, 10},
        {15, kSecondColumnX, 35, kSecondColumnWidth, 10},
        {16, kSecondColumnX, 46, kSecondColumnWidth, 10},
        {17, kSecondColumnX, 57, kSecondColumnWidth, 10}}},
      {"&Schnittstelle",
       56 + kShift,
       10,
       45,
       1002,
       56 + kShift,
       18,
       45,
       30,
       {{5, 62 + kShift, 22, 32, 10}, {6, 62 + kShift, 34, 32, 10}}},
      {"&Datenbits",
       56 + kShift,
       52,
       45,
       1003,
       56 + kShift,
       60,
       45,
       24,
       {{7, 63 + kShift, 63, 32, 10}, {8, 63 + kShift, 73, 32, 10}}},
      {"&Parität",
       108 + kShift,
       10,
       48,
       1004,
       108 + kShift,
       18,
       48,
       30,
       {{9, 114 + kShift, 20, 38, 10},
        {10, 114 + kShift, 29, 42, 10},
        {11, 114 + kShift, 38, 40, 10}}},
      {"Sto&pbits",
       108 + kShift,
       52,
       48,
       1005,
       108 + kShift,
       60,
       48,
       24,
       {{12, 115 + kShift, 63, 32, 10}, {13, 115 + kShift, 73, 32, 10}}},
  };
  return groups;
}

constexpr int kLabelHeight = 8;
constexpr int kLineId = 106;
constexpr int kWidth = 165 + kShift;
constexpr int kHeight = 133;

}  // namespace

PortDialog::PortDialog(const PortChoices& choices, QWidget* parent)
    : KorvaneDialog(QStringLiteral("Schnittstellen-Parameter"), kWidth, kHeight, parent) {
  setObjectName(QStringLiteral("COMDLG"));
  const auto& table = PortChoiceTable();
  for (const Group& g : Groups()) {
    auto* group = new RadioGroup(this);
    Place(new ShadeFrame(this), g.frameX, g.frameY, g.frameWidth, g.frameHeight, g.frameId);
    for (const RadioPlace& b : g.buttons) {
      const PortChoice& choice = table[static_cast<size_t>(b.entry)];
      auto* button = Place(new QRadioButton(QString::fromUtf8(choice.text), this), b.x, b.y,
                           b.width, b.height, choice.id);
      button->setChecked(choices[static_cast<size_t>(b.entry)] == 1);
      group->Add(button);
      if (choice.field == PortField::PortNumber) {
        const std::string path = CommDevicePath(SerialLink::PortName(choice.value));
        button->setToolTip(QString::fromStdString(path));
      }
      buttons_[static_cast<size_t>(b.entry)] = button;
    }
    // The label's mnemonic moves the focus to the group's checked button.
    Place(new RadioGroupLabel(QString::fromUtf8(g.label), *group, this), g.labelX, g.labelY,
          g.labelWidth, kLabelHeight);
  }
  AddOkButton(20, 105, 32, 20);
  AddCancelButton(104 + kShift, 105, 32, 20);
  Place(new ShadeLine(this, ShadeLine::Direction::Horizontal), 0, 96, kWidth, 2, kLineId);
}

PortChoices PortDialog::Choices() const {
  PortChoices choices{};
  for (size_t i = 0; i < buttons_.size(); ++i) choices[i] = buttons_[i]->isChecked() ? 1 : 0;
  return choices;
}

}  // namespace korvane
