#include "terminal/ui/port_dialog.h"

#include <QIntValidator>
#include <QLabel>
#include <vector>

#include "platform/comm_configuration.h"
#include "platform/line_rate.h"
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
// The groups of the radio buttons end here; the devices, the rate and the flow control stand
// right of them, and the dialog is as much wider.
constexpr int kGroupsWidth = 165 + kShift;
constexpr int kExtrasX = kGroupsWidth + 7;
constexpr int kWidth = kGroupsWidth + 137;
constexpr int kHeight = 133;

// The devices: a frame with a field on the row of each COM button.
constexpr int kDeviceFrameId = 1006;
constexpr int kDeviceIds[] = {120, 121};
constexpr int kDeviceRows[] = {20, 32};
constexpr int kDeviceWidth = 122;
// The rate field, and the flow control's group.
constexpr int kRateId = 122;
constexpr int kRateWidth = 50;
constexpr int kFlowX = kExtrasX + kRateWidth + 6;
constexpr int kFlowFrameId = 1007;
constexpr int kFlowIds[] = {123, 124, 125};
constexpr const char* kFlowTexts[] = {"keine", "RTS/CTS", "XON/XOFF"};

// The rates offered in the rate field besides those of the buttons.
constexpr uint32_t kOfferedRates[] = {300,     1200,    2400,    4800,    9600,   19200,  38400,
                                      57600,   115200,  230400,  250000,  460800, 500000, 921600,
                                      1000000, 1500000, 2000000, 3000000, 4000000};

// The rate of the checked rate button, 0 when none is.
uint32_t CheckedRate(const PortChoices& choices) {
  const auto& table = PortChoiceTable();
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].field == PortField::BaudRate && choices[i] == 1)
      return BitsPerSecond(table[i].value);
  return 0;
}

PortExtras PresentExtras(const PortChoices& choices) {
  PortExtras extras;
  for (size_t port = 0; port < extras.devices.size(); ++port)
    extras.devices[port] = CommDevicePath(SerialLink::PortName(static_cast<uint8_t>(port)));
  extras.rate = CheckedRate(choices);
  return extras;
}

}  // namespace

PortDialog::PortDialog(const PortChoices& choices, QWidget* parent)
    : PortDialog(choices, PresentExtras(choices), {}, parent) {}

PortDialog::PortDialog(const PortChoices& choices, const PortExtras& extras,
                       const std::vector<SerialDeviceEntry>& devices, QWidget* parent)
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

  // The device of each port, on the row of its button: one of those present, or typed.
  Place(new ShadeFrame(this), kExtrasX, 18, kDeviceWidth, 28, kDeviceFrameId);
  for (size_t port = 0; port < devices_.size(); ++port) {
    auto* field = Place(new QComboBox(this), kExtrasX + 3, kDeviceRows[port], kDeviceWidth - 6, 12,
                        kDeviceIds[port]);
    field->setEditable(true);
    field->setInsertPolicy(QComboBox::NoInsert);
    for (const SerialDeviceEntry& entry : devices)
      field->addItem(QString::fromStdString(entry.label), QString::fromStdString(entry.path));
    const QString path = QString::fromStdString(extras.devices[port]);
    const int known = field->findData(path);
    if (known >= 0) {
      field->setCurrentIndex(known);
    } else {
      field->setCurrentIndex(-1);
      field->setEditText(path);
    }
    field->setToolTip(path);
    devices_[port] = field;
  }
  auto* deviceLabel =
      Place(new QLabel(QStringLiteral("&Gerät"), this), kExtrasX, 10, 45, kLabelHeight);
  deviceLabel->setBuddy(devices_[0]);

  // The rate, typed or picked.
  rate_ = Place(new QComboBox(this), kExtrasX, 61, kRateWidth, 12, kRateId);
  rate_->setEditable(true);
  rate_->setInsertPolicy(QComboBox::NoInsert);
  rate_->setValidator(new QIntValidator(1, static_cast<int>(kMaxLineRate), rate_));
  for (uint32_t rate : kOfferedRates) rate_->addItem(QString::number(rate));
  rate_->setCurrentIndex(-1);
  rate_->setEditText(extras.rate != 0 ? QString::number(extras.rate) : QString());
  auto* rateLabel = Place(new QLabel(QStringLiteral("&Rate (bit/s)"), this), kExtrasX, 52,
                          kRateWidth, kLabelHeight);
  rateLabel->setBuddy(rate_);
  connect(rate_, &QComboBox::editTextChanged, this, &PortDialog::RateTyped);
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].field != PortField::BaudRate) continue;
    const uint32_t rate = BitsPerSecond(table[i].value);
    connect(buttons_[i], &QRadioButton::clicked, this,
            [this, rate] { rate_->setEditText(QString::number(rate)); });
  }

  // The flow control.
  auto* flowGroup = new RadioGroup(this);
  Place(new ShadeFrame(this), kFlowX, 60, kExtrasX + kDeviceWidth - kFlowX, 33, kFlowFrameId);
  for (size_t i = 0; i < flows_.size(); ++i) {
    auto* button =
        Place(new QRadioButton(QString::fromUtf8(kFlowTexts[i]), this), kFlowX + 5,
              62 + 10 * static_cast<int>(i), kExtrasX + kDeviceWidth - kFlowX - 8, 10, kFlowIds[i]);
    button->setChecked(static_cast<size_t>(extras.flow) == i);
    flowGroup->Add(button);
    flows_[i] = button;
  }
  Place(new RadioGroupLabel(QStringLiteral("F&lusssteuerung"), *flowGroup, this), kFlowX, 52,
        kExtrasX + kDeviceWidth - kFlowX, kLabelHeight);

  AddOkButton(20, 105, 32, 20);
  AddCancelButton(104 + kShift, 105, 32, 20);
  Place(new ShadeLine(this, ShadeLine::Direction::Horizontal), 0, 96, kWidth, 2, kLineId);
}

void PortDialog::RateTyped(const QString& text) {
  bool ok = false;
  const uint32_t rate = text.toUInt(&ok);
  if (!ok) return;
  const auto& table = PortChoiceTable();
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].field == PortField::BaudRate && BitsPerSecond(table[i].value) == rate)
      buttons_[i]->setChecked(true);
  }
}

PortExtras PortDialog::Extras() const {
  PortExtras extras;
  for (size_t port = 0; port < devices_.size(); ++port) {
    const QComboBox* field = devices_[port];
    // A picked entry stands for its path; anything typed is the path itself.
    const int index = field->currentIndex();
    const bool picked = index >= 0 && field->itemText(index) == field->currentText();
    extras.devices[port] =
        (picked ? field->itemData(index).toString() : field->currentText().trimmed()).toStdString();
  }
  bool ok = false;
  const uint32_t rate = rate_->currentText().toUInt(&ok);
  extras.rate = ok && rate <= kMaxLineRate ? rate : 0;
  for (size_t i = 0; i < flows_.size(); ++i)
    if (flows_[i]->isChecked()) extras.flow = static_cast<FlowControl>(i);
  return extras;
}

PortChoices PortDialog::Choices() const {
  PortChoices choices{};
  for (size_t i = 0; i < buttons_.size(); ++i) choices[i] = buttons_[i]->isChecked() ? 1 : 0;
  return choices;
}

}  // namespace korvane
