// The SSH questions of the running program (SshQuestions): asked by the built-in modem's own
// thread, shown as modal dialogs on the windows' thread. A question waits for its answer on the
// modem's thread, asking again every 100 ms whether the dial still wants it; once it does not
// (a hang-up, the port closed) the dialog is taken away and the question ends without answer.
// The window's thread goes on meanwhile (the terminal, the menu, the other windows).
//
// Made and destroyed on the windows' thread; the questions come from any other thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "platform/modem/ssh_questions.h"

class QDialog;

namespace korvane {

class DialogSshQuestions final : public SshQuestions {
 public:
  DialogSshQuestions();
  ~DialogSshQuestions() override;

  // The window the dialogs belong to (the main window); may be null or go away first. On the
  // windows' thread.
  void SetOwner(QWidget* owner) { owner_ = owner; }

  bool Confirm(const std::string& caption, const std::string& text,
               const StillWanted& stillWanted) override;
  void Tell(const std::string& caption, const std::string& text,
            const StillWanted& stillWanted) override;
  std::optional<SecretText> AskSecret(const std::string& caption, const std::string& prompt,
                                      const StillWanted& stillWanted) override;

  struct Pending;

 private:
  // Makes the dialog with `make` on the windows' thread, runs it, and hands its answer (the
  // code exec() returned, and for a secret what was typed) back; nothing when no longer wanted.
  using DialogMaker = std::function<std::unique_ptr<QDialog>(QWidget* owner)>;
  std::optional<int> Run(DialogMaker make, const StillWanted& stillWanted,
                         std::optional<SecretText>* secret);

  std::unique_ptr<QObject> anchor_;  // lives on the windows' thread: where the dialogs run
  QPointer<QWidget> owner_;
};

}  // namespace korvane
