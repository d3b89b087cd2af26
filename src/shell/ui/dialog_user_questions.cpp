#include "shell/ui/dialog_user_questions.h"

#include <QMainWindow>

#include "platform/charset.h"
#include "shell/ui/file_choice_dialog.h"
#include "shell/ui/message_box_dialog.h"

namespace korvane {

namespace {
// Where the file dialog opens, in dialog units from the main window's client area.
constexpr QPoint kFileDialogPlace(13, 52);
}  // namespace

const QWidget* DialogUserQuestions::ClientArea() const {
  if (auto* window = qobject_cast<QMainWindow*>(owner_.data())) return window->centralWidget();
  return owner_.data();
}

int16_t DialogUserQuestions::MessageBox(const std::string& text, const std::string& caption,
                                        uint16_t flags, bool owned) {
  MessageBoxDialog box(QString::fromStdString(text), QString::fromStdString(caption), flags,
                       owned ? owner_.data() : nullptr);
  return static_cast<int16_t>(box.exec());
}

std::optional<std::string> DialogUserQuestions::ChooseFile(const std::string& mask) {
  std::vector<std::string> chosen = Choose(mask, false);
  if (chosen.empty()) return std::nullopt;
  return chosen.front();
}

std::vector<std::string> DialogUserQuestions::ChooseFiles(const std::string& mask) {
  return Choose(mask, true);
}

std::vector<std::string> DialogUserQuestions::Choose(const std::string& mask, bool multiple) {
  for (;;) {
    FileChoiceDialog dialog(AnsiToUtf8(mask), owner_.data(), start_folder_, multiple);
    dialog.MoveTo(ClientArea(), kFileDialogPlace.x(), kFileDialogPlace.y());
    if (dialog.exec() != QDialog::Accepted || dialog.ChosenFiles().empty()) return {};
    std::vector<std::string> chosen;
    for (const std::string& path : dialog.ChosenFiles()) {
      const std::string ansi = Utf8ToAnsi(path);
      // The program keeps names in its 8-bit character set; a name it cannot hold would reach
      // another file than the one chosen.
      if (AnsiToUtf8(ansi) != path) break;
      chosen.push_back(ansi);
    }
    if (chosen.size() == dialog.ChosenFiles().size()) return chosen;
    MessageBox("Der Dateiname enthält Zeichen, die Korvane nicht darstellen kann.", "Fehler",
               MB_OK | MB_ICONHAND, true);
  }
}

}  // namespace korvane
