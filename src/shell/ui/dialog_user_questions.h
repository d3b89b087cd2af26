// The user questions of the running program: message boxes shown with the program's own
// dialog, owned by a window when the caller says so, and the file dialog, which starts in the
// folder the previous one showed last.
#pragma once

#include <QPointer>
#include <QWidget>
#include <string>

#include "session/user_questions.h"

namespace korvane {

class DialogUserQuestions final : public UserQuestions {
 public:
  // `owner` is the window an owned message box belongs to; it may be null or go away first.
  explicit DialogUserQuestions(QWidget* owner = nullptr) : owner_(owner) {}

  void SetOwner(QWidget* owner) { owner_ = owner; }

  int16_t MessageBox(const std::string& text, const std::string& caption, uint16_t flags,
                     bool owned = true) override;

  // The file dialog "Dateiwahl" with the mask `mask`; the path comes back in the
  // program's character set. A path that the character set cannot hold is refused with a
  // message and the dialog asks again.
  std::optional<std::string> ChooseFile(const std::string& mask) override;

 private:
  // Where the dialogs are placed: the owner's client area (or the owner itself).
  const QWidget* ClientArea() const;

  QPointer<QWidget> owner_;
  std::string last_folder_;  // UTF-8; empty until a dialog has shown one
};

}  // namespace korvane
