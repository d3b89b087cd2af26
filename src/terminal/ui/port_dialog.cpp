#include "terminal/ui/port_dialog.h"

#include <QButtonGroup>
#include <QLabel>

#include "platform/serial_device.h"
#include "toolkit/shade.h"

namespace korvane {

namespace {

// A group of the dialog: its label, its frame and where its buttons stand.
struct Group {
  const char* label;
  int labelX, labelY, labelWidth;
  int frameId;
  int frameX, frameY, frameWidth, frameHeight;
  int firstEntry, entries;
  int buttonX;
  std::array<int, 5> buttonY;
  std::array<int, 5> buttonWidth;
  std::array<int, 5> buttonHeight;
};

constexpr Group kGroups[] = {
    {"&Baudrate", 8, 10, 41, 1001, 8, 18, 41, 66, 0, 5, 13,
     {24, 35, 46, 57, 69}, {32, 32, 32, 32, 32}, {10, 10, 10, 10, 9}},
    {"&Schnittstelle", 56, 10, 45, 1002, 56, 18, 45, 30, 5, 2, 62, {22, 34}, {32, 32}, {10, 10}},
    {"&Datenbits", 56, 52, 45, 1003, 56, 60, 45, 24, 7, 2, 63, {63, 73}, {32, 32}, {10, 10}},
    {"&Parität", 108, 10, 48, 1004, 108, 18, 48, 30, 9, 3, 114, {20, 29, 38}, {38, 42, 40},
     {10, 10, 10}},
    {"Sto&pbits", 108, 52, 48, 1005, 108, 60, 48, 24, 12, 2, 115, {63, 73}, {32, 32}, {10, 10}},
};

constexpr int kLabelHeight = 8;
constexpr int kLineId = 106;

}  // namespace

PortDialog::PortDialog(const PortChoices& choices, QWidget* parent)
    : KorvaneDialog(QStringLiteral("Schnittstellen-Parameter"), 165, 133, parent) {
  setObjectName(QStringLiteral("COMDLG"));
  const auto& table = PortChoiceTable();
  for (const Group& g : kGroups) {
    auto* label = Place(new QLabel(QString::fromUtf8(g.label), this), g.labelX, g.labelY,
                        g.labelWidth, kLabelHeight);
    Place(new ShadeFrame(this), g.frameX, g.frameY, g.frameWidth, g.frameHeight, g.frameId);
    auto* group = new QButtonGroup(this);
    for (int k = 0; k < g.entries; ++k) {
      const int entry = g.firstEntry + k;
      const PortChoice& choice = table[static_cast<size_t>(entry)];
      auto* button = Place(new QRadioButton(QString::fromUtf8(choice.text), this), g.buttonX,
                           g.buttonY[static_cast<size_t>(k)],
                           g.buttonWidth[static_cast<size_t>(k)],
                           g.buttonHeight[static_cast<size_t>(k)], choice.id);
      group->addButton(button);
      button->setChecked(choices[static_cast<size_t>(entry)] == 1);
      if (choice.field == PortField::PortNumber) {
        const std::string name = choice.value == 0 ? "COM1" : "COM2";
        button->setToolTip(QString::fromStdString(CommDevicePath(name)));
      }
      buttons_[static_cast<size_t>(entry)] = button;
    }
    label->setBuddy(buttons_[static_cast<size_t>(g.firstEntry)]);
  }
  AddOkButton(20, 105, 32, 20);
  AddCancelButton(104, 105, 32, 20);
  Place(new ShadeLine(this, ShadeLine::Direction::Horizontal), 0, 96, 165, 2, kLineId);
}

PortChoices PortDialog::Choices() const {
  PortChoices choices{};
  for (size_t i = 0; i < buttons_.size(); ++i) choices[i] = buttons_[i]->isChecked() ? 1 : 0;
  return choices;
}

}  // namespace korvane
