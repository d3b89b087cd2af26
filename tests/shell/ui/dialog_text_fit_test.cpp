// Every dialog of the program offscreen, in the program's style: each is in the dialog face, and
// the text of every label, frame caption, button, radio button and check box fits the place its
// control draws it in (the font's metrics against the control's rectangle, less the frame and
// the mark it draws), without running into another text or a field beside it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "directory/directory_collection.h"
#include "directory/directory_entry.h"
#include "directory/ui/directory_dialog.h"
#include "directory/ui/entry_dialog.h"
#include "platform/comm.h"
#include "script/ui/value_dialog.h"
#include "session/session_state.h"
#include "session/user_questions.h"
#include "shell/ui/about_dialog.h"
#include "shell/ui/dial_dialog.h"
#include "shell/ui/file_choice_dialog.h"
#include "shell/ui/message_box_dialog.h"
#include "shell/ui/modem_dialog.h"
#include "support/qt_app.h"
#include "support/scripted_questions.h"
#include "support/temp_directory.h"
#include "terminal/port_settings.h"
#include "terminal/ui/port_dialog.h"
#include "toolkit/shade.h"

namespace korvane {
namespace {

// A text as a control draws it: the rectangle in the dialog's coordinates.
struct DrawnText {
  const QWidget* control;
  QString text;
  QRect rect;
};

QString Describe(const QWidget* control, const QString& text) {
  return QStringLiteral("%1 \"%2\"").arg(control->objectName(), text);
}

QRect InDialog(const QWidget& dialog, const QWidget* control, const QRect& rect) {
  return QRect(control->mapTo(&dialog, rect.topLeft()), rect.size());
}

QStyleOptionButton ButtonOption(const QAbstractButton* button) {
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  option.icon = button->icon();
  option.iconSize = button->iconSize();
  return option;
}

// The text a label or button shows for `text`: with a mnemonic, its ampersand gone.
QString Displayed(const QString& text, bool mnemonic) {
  if (!mnemonic) return text;
  QString shown;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

// The size a text takes in the font: its widest line, and its lines one line spacing apart,
// the last as high as the font's characters. Lines end at its line breaks and, with a wrap
// width, where the text wraps at that width.
QSize TextSize(const QFont& font, const QString& text, int wrapWidth = -1) {
  const QFontMetrics metrics(font);
  int width = 0;
  int lines = 0;
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    if (wrapWidth < 0) {
      width = std::max(width, metrics.horizontalAdvance(paragraph));
      ++lines;
      continue;
    }
    QTextLayout layout(paragraph, font);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(wrapWidth);
      width = std::max(width, static_cast<int>(std::ceil(line.naturalTextWidth())));
      ++lines;
    }
    layout.endLayout();
  }
  return {width, (lines - 1) * metrics.lineSpacing() + metrics.height()};
}

// Checks the one control; adds the place of its text to `drawn`.
void ExpectFits(const QWidget& dialog, const QWidget* control, std::vector<DrawnText>& drawn) {
  auto fits = [&](const QString& text, const QRect& area, const QRect& needed) {
    EXPECT_TRUE(area.contains(needed))
        << Describe(control, text).toStdString() << ": needs " << needed.width() << "x"
        << needed.height() << " at " << needed.x() << "," << needed.y() << ", has " << area.width()
        << "x" << area.height() << " at " << area.x() << "," << area.y();
    drawn.push_back({control, text, InDialog(dialog, control, needed)});
  };
  // The text at `area`'s left edge, centred from top to bottom.
  auto leftCentred = [](const QRect& area, const QSize& size) {
    return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignLeft | Qt::AlignVCenter, size, area);
  };
  const QFont& font = control->font();

  if (const auto* label = qobject_cast<const QLabel*>(control)) {
    if (label->text().isEmpty()) return;
    const QRect area = label->contentsRect();
    const QString shown = Displayed(label->text(), label->buddy() != nullptr);
    const QSize size = TextSize(font, shown, label->wordWrap() ? area.width() : -1);
    fits(label->text(), area, QStyle::alignedRect(Qt::LeftToRight, label->alignment(), size, area));
    return;
  }
  if (const auto* frame = dynamic_cast<const ShadeFrame*>(control)) {
    if (frame->Caption().isEmpty()) return;
    // The caption inside the frame's sunken edge, from its top-left corner.
    const QRect inside = frame->rect().adjusted(1, 1, -2, -2);
    const QRect needed(QPoint(ShadeFrame::kCaptionIndent, ShadeFrame::kCaptionTop),
                       TextSize(font, frame->Caption()));
    fits(frame->Caption(), inside, needed);
    return;
  }
  if (const auto* marked = dynamic_cast<const MarkedButton*>(control)) {
    // Mark and text inside the bevel, the text as wide as the font draws it, side by side or
    // one above the other, never over each other.
    const QRect inside = marked->rect().adjusted(2, 2, -2, -2);
    const QRect mark = marked->MarkRect();
    QRect text = marked->TextRect();
    text.setSize(TextSize(font, marked->text()).expandedTo(text.size()));
    EXPECT_TRUE(inside.contains(mark)) << Describe(control, marked->text()).toStdString();
    EXPECT_FALSE(mark.intersects(text)) << Describe(control, marked->text()).toStdString();
    fits(marked->text(), inside, text);
    return;
  }
  const auto* button = qobject_cast<const QAbstractButton*>(control);
  if (button == nullptr || button->text().isEmpty()) return;
  const QStyleOptionButton option = ButtonOption(button);
  const QSize text = TextSize(font, Displayed(button->text(), true));
  QStyle* style = button->style();
  const bool radio = qobject_cast<const QRadioButton*>(button) != nullptr;
  const bool check = qobject_cast<const QCheckBox*>(button) != nullptr;
  if (radio || check) {
    // The text after the mark and the gap the style leaves.
    const QRect mark = style->subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, button);
    const QRect contents = style->subElementRect(
        radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, button);
    EXPECT_TRUE(button->rect().contains(mark)) << Describe(control, button->text()).toStdString();
    EXPECT_GT(contents.left(), mark.right()) << Describe(control, button->text()).toStdString();
    const QRect area = contents & button->rect();
    fits(button->text(), area, leftCentred(area, text));
    return;
  }
  // A plain push button: the text in the middle of the contents the style leaves within its
  // bevel.
  const QRect contents = style->subElementRect(QStyle::SE_PushButtonContents, &option, button);
  fits(button->text(), contents,
       QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, text, contents));
}

// All the dialog's texts fit their controls, and none runs into another text or a field.
void ExpectTextsFit(const QWidget& dialog) {
  std::vector<DrawnText> drawn;
  std::vector<const QWidget*> fields;
  for (const QWidget* child : dialog.findChildren<QWidget*>()) {
    if (!child->isVisibleTo(&dialog)) continue;
    ExpectFits(dialog, child, drawn);
    if (qobject_cast<const QLineEdit*>(child) || qobject_cast<const QListWidget*>(child))
      fields.push_back(child);
  }
  for (size_t i = 0; i < drawn.size(); ++i) {
    for (const QWidget* field : fields) {
      const QRect place = InDialog(dialog, field, field->rect());
      EXPECT_FALSE(drawn[i].rect.intersects(place))
          << Describe(drawn[i].control, drawn[i].text).toStdString() << " runs into "
          << field->objectName().toStdString();
    }
    for (size_t j = i + 1; j < drawn.size(); ++j) {
      if (drawn[i].control == drawn[j].control) continue;
      EXPECT_FALSE(drawn[i].rect.intersects(drawn[j].rect))
          << Describe(drawn[i].control, drawn[i].text).toStdString() << " runs into "
          << Describe(drawn[j].control, drawn[j].text).toStdString();
    }
  }
}

class DialogTextFitTest : public ::testing::Test {
 protected:
  DialogTextFitTest() { testing::TestApp(); }

  void Check(const char* name, std::unique_ptr<QDialog> dialog) {
    SCOPED_TRACE(name);
    dialog->show();
    QCoreApplication::processEvents();
    const QFontInfo face(dialog->font());
    EXPECT_EQ(face.family().toStdString(), "Liberation Sans");
    EXPECT_EQ(face.pixelSize(), 11);
    ExpectTextsFit(*dialog);
  }

  testing::TempDirectory home;
  testing::ScriptedQuestions questions;
  SessionState session;
  DirectoryCollection directory;
};

TEST_F(DialogTextFitTest, EveryDialogShowsItsTextsWhole) {
  DeviceBlock block{};
  block.BaudRate = 2400;
  block.ByteSize = 8;
  // A folder whose name is longer than the place the file dialog gives it.
  const std::string folder = home.Path() + "Skripte und Protokolle der Mailboxen/";
  std::filesystem::create_directories(folder);
  directory.Append(DirectoryEntry::Create("Mailbox Hamburg-Nord", "0401234567", "NORD"));

  Check("COMDLG", std::make_unique<PortDialog>(ChoicesFor(block, 0), nullptr));
  Check("MODEMSET", std::make_unique<ModemDialog>(std::string(79, 'W'), "ATDP", nullptr));
  Check("DIAL", std::make_unique<DialDialog>(nullptr));
  Check("ABOUTDLG", std::make_unique<AboutDialog>(nullptr));
  Check("Dateiwahl", std::make_unique<FileChoiceDialog>("*.SCR", nullptr, folder));
  Check("DIRECTORY", std::make_unique<DirectoryDialog>(directory, session, questions, nullptr));
  Check("ENTRY",
        std::make_unique<EntryDialog>(EntryFields{"Mailbox Hamburg-Nord", "0401234567", "NORD"},
                                      questions, nullptr));
  Check("VALUE text", std::make_unique<ValueDialog>(ValueEntry::Text, "login:", nullptr));
  Check("VALUE duration", std::make_unique<ValueDialog>(ValueEntry::Duration, "1000", nullptr));

  // The message box in each of its button groups, with the program's longest texts.
  const struct {
    const char* text;
    uint16_t flags;
  } boxes[] = {
      {"Schnittstelle konnte nicht initialisiert werden! Versuchen Sie eine andere "
       "Schnittstelle unter dem Menüpunkt \"Einstellungen\" auszuwählen.\r\rCOM1 "
       "(/dev/ttyUSB0): Das Gerät gibt es nicht.",
       MB_OK | MB_ICONHAND},
      {"Skript verändert!\rSpeichern?", MB_YESNOCANCEL | MB_ICONQUESTION},
      {"Verbindung läuft!\rVor dem Verlassen unterbrechen.", MB_OK | MB_ICONASTERISK},
      {"Korvane läuft bereits!", MB_OK | MB_ICONEXCLAMATION},
      {"OK oder Abbrechen", 0x01},
      {"Abbruch, Wiederholen, Ignorieren", 0x02},
      {"Ja oder Nein", MB_YESNO},
      {"Wiederholen oder Abbrechen", 0x05},
  };
  for (const auto& box : boxes) {
    Check(box.text, std::make_unique<MessageBoxDialog>(QString::fromUtf8(box.text),
                                                       QStringLiteral("Achtung"), box.flags));
  }
}

}  // namespace
}  // namespace korvane
