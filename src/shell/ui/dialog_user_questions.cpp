#include "shell/ui/dialog_user_questions.h"

#include "shell/ui/message_box_dialog.h"

namespace korvane {

int16_t DialogUserQuestions::MessageBox(const std::string& text, const std::string& caption,
                                        uint16_t flags, bool owned) {
  MessageBoxDialog box(QString::fromStdString(text), QString::fromStdString(caption), flags,
                       owned ? owner_.data() : nullptr);
  return static_cast<int16_t>(box.exec());
}

std::optional<std::string> DialogUserQuestions::ChooseFile(const std::string& /*mask*/) {
  // TODO: the file dialog "Dateiwahl"; every file choice is cancelled until it exists.
  return std::nullopt;
}

}  // namespace korvane
