// A user who answers from a script. Every message box is recorded (text, caption, flags,
// owner) and answered from a queue of results, IDOK once the queue is empty; every file
// dialog is recorded by its mask and answered from a queue of paths, cancel once it is empty.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "session/user_questions.h"

namespace korvane::testing {

class ScriptedQuestions final : public UserQuestions {
 public:
  struct Message {
    std::string text;
    std::string caption;
    uint16_t flags = 0;
    bool owned = true;

    friend bool operator==(const Message&, const Message&) = default;
  };

  int16_t MessageBox(const std::string& text, const std::string& caption, uint16_t flags,
                     bool owned = true) override;
  std::optional<std::string> ChooseFile(const std::string& mask) override;
  // From the queue of QueueFiles when it has an answer; else as ChooseFile, one file.
  std::vector<std::string> ChooseFiles(const std::string& mask) override;

  // Answers for the next message boxes, in order.
  void QueueAnswer(int16_t result) { answers_.push_back(result); }
  // Answers for the next file dialogs, in order; nothing = the user cancels.
  void QueueFile(std::optional<std::string> path) { files_.push_back(std::move(path)); }
  // Answers for the next dialogs with a multiple choice; an empty one = the user cancels.
  void QueueFiles(std::vector<std::string> paths) { multiple_.push_back(std::move(paths)); }
  // How many dialogs offered a multiple choice.
  int MultipleChoices() const { return multipleChoices_; }

  const std::vector<Message>& Messages() const { return messages_; }
  const std::vector<std::string>& FileMasks() const { return masks_; }
  void Clear();

 private:
  std::deque<int16_t> answers_;
  std::deque<std::optional<std::string>> files_;
  std::deque<std::vector<std::string>> multiple_;
  int multipleChoices_ = 0;
  std::vector<Message> messages_;
  std::vector<std::string> masks_;
};

// Prints a recorded message box in assertion failures.
void PrintTo(const ScriptedQuestions::Message& m, std::ostream* os);

}  // namespace korvane::testing
