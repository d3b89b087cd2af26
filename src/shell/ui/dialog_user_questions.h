// The user questions of the running program: message boxes shown with the program's own
// dialog, owned by a window when the caller says so, and the file dialog, which always starts
// in the program folder, where the program keeps its files and the directory finds its
// scripts (never in the folder the program was started from).
#pragma once

#include <QPointer>
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "session/user_questions.h"

namespace korvane {

class DialogUserQuestions final : public UserQuestions {
 public:
  // `owner` is the window an owned message box belongs to; it may be null or go away first.
  // `startFolder` (the program folder, UTF-8) is where every file dialog starts; empty: the
  // working folder.
  explicit DialogUserQuestions(QWidget* owner = nullptr, std::string startFolder = {})
      : owner_(owner), start_folder_(std::move(startFolder)) {}

  void SetOwner(QWidget* owner) { owner_ = owner; }

  int16_t MessageBox(const std::string& text, const std::string& caption, uint16_t flags,
                     bool owned = true) override;

  // The file dialog "Dateiwahl" with the mask `mask`; the path comes back in the
  // program's character set. A path that the character set cannot hold is refused with a
  // message and the dialog asks again.
  std::optional<std::string> ChooseFile(const std::string& mask) override;
  // The same with a multiple choice in the file list.
  std::vector<std::string> ChooseFiles(const std::string& mask) override;

 private:
  std::vector<std::string> Choose(const std::string& mask, bool multiple);
  // Where the dialogs are placed: the owner's client area (or the owner itself).
  const QWidget* ClientArea() const;

  QPointer<QWidget> owner_;
  std::string start_folder_;
};

}  // namespace korvane
