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
  for (;;) {
    FileChoiceDialog dialog(AnsiToUtf8(mask), owner_.data(), start_folder_);
    dialog.MoveTo(ClientArea(), kFileDialogPlace.x(), kFileDialogPlace.y());
    const bool chosen = dialog.exec() == QDialog::Accepted && dialog.ChosenFile();
    if (!chosen) return std::nullopt;
    const std::string& path = *dialog.ChosenFile();
    const std::string ansi = Utf8ToAnsi(path);
    // The program keeps names in its 8-bit character set; a name it cannot hold would reach
    // another file than the one chosen.
    if (AnsiToUtf8(ansi) == path) return ansi;
    MessageBox("Der Dateiname enthält Zeichen, die Korvane nicht darstellen kann.", "Fehler",
               MB_OK | MB_ICONHAND, true);
  }
}

}  // namespace korvane
