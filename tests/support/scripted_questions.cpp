#include "support/scripted_questions.h"

namespace korvane::testing {

int16_t ScriptedQuestions::MessageBox(const std::string& text, const std::string& caption,
                                      uint16_t flags, bool owned) {
  messages_.push_back(Message{text, caption, flags, owned});
  if (answers_.empty()) return IDOK;
  int16_t result = answers_.front();
  answers_.pop_front();
  return result;
}

std::optional<std::string> ScriptedQuestions::ChooseFile(const std::string& mask) {
  masks_.push_back(mask);
  if (files_.empty()) return std::nullopt;
  std::optional<std::string> path = std::move(files_.front());
  files_.pop_front();
  return path;
}

std::vector<std::string> ScriptedQuestions::ChooseFiles(const std::string& mask) {
  ++multipleChoices_;
  if (multiple_.empty()) return UserQuestions::ChooseFiles(mask);
  masks_.push_back(mask);
  std::vector<std::string> paths = std::move(multiple_.front());
  multiple_.pop_front();
  return paths;
}

void ScriptedQuestions::Clear() {
  answers_.clear();
  files_.clear();
  multiple_.clear();
  messages_.clear();
  masks_.clear();
}

void PrintTo(const ScriptedQuestions::Message& m, std::ostream* os) {
  *os << "{\"" << m.text << "\", \"" << m.caption << "\", flags " << m.flags
      << (m.owned ? ", owned}" : ", no owner}");
}

}  // namespace korvane::testing
