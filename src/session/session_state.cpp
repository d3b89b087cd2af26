/*
 * Bounds the session's texts as they are stored: the setters pass theirs through CapText, which
 * silently drops the tail of an overlong one, while AppendToResponseLine leaves a full line as it
 * is and reports the refused character.
 */
#include "session/session_state.h"

namespace korvane {

std::string CapText(std::string_view text, std::size_t limit) {
  return std::string(text.substr(0, limit));
}

void SessionState::SetResultText(std::string_view text) {
  ResultText = CapText(text, kMaxCountedText);
}

void SessionState::SetResponseLine(std::string_view text) {
  ResponseLine = CapText(text, kMaxCountedText);
}

void SessionState::SetNumberToDial(std::string_view text) {
  NumberToDial = CapText(text, kMaxNumberToDial);
}

void SessionState::SetScriptToRun(std::string_view text) {
  ScriptToRun = CapText(text, kMaxScriptToRun);
}

bool SessionState::AppendToResponseLine(char ch) {
  if (ResponseLine.size() >= kMaxCountedText) return false;
  ResponseLine.push_back(ch);
  return true;
}

}  // namespace korvane
