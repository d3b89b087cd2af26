/*
 * Turns a statement's value into display or dialog text and a typed entry back into the value. The
 * kind alone decides, through ValueEntryOf, whether Value or Text is used, so showing, checking
 * and storing agree. Text becomes ANSI when stored and UTF-8 again when shown.
 */
#include "script/statement_value.h"

#include "platform/charset.h"
#include "platform/utf8.h"

namespace korvane {

namespace {

constexpr uint32_t kMaxDuration = 0xFFFF;

// The number of characters of a UTF-8 text.
std::size_t CharacterCount(std::string_view utf8) {
  std::size_t count = 0;
  for (const char c : utf8) {
    // Continuation bytes (10xxxxxx) are skipped, so a two-byte "ä" counts once.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

}  // namespace

ValueEntry ValueEntryOf(StatementKind kind) {
  return kind == StatementKind::DELAY ? ValueEntry::Duration : ValueEntry::Text;
}

std::string ValueBoxText(const ScriptStatement& statement) {
  if (ValueEntryOf(statement.Kind()) == ValueEntry::Duration) {
    return std::to_string(statement.Value()) + " " + kDurationUnit;
  }
  if (!statement.Text()) return kNoValueText;
  return AnsiToUtf8(*statement.Text());
}

std::string InitialValueEntry(const ScriptStatement& statement) {
  if (ValueEntryOf(statement.Kind()) == ValueEntry::Duration) {
    return std::to_string(statement.Value());
  }
  if (!statement.Text()) return {};
  // Cut while still ANSI, one byte a character; cutting the UTF-8 could split a character.
  return AnsiToUtf8(std::string_view(*statement.Text()).substr(0, kMaxValueText));
}

std::optional<uint16_t> ParseDuration(std::string_view entry) {
  if (entry.empty() || entry.size() > static_cast<std::size_t>(kMaxDurationDigits)) {
    return std::nullopt;
  }
  // Five digits reach at most 99999, so the sum cannot overflow and one range check at the end is
  // enough: "70000" passes the loop and is refused there.
  uint32_t value = 0;
  for (const char c : entry) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  if (value > kMaxDuration) return std::nullopt;
  return static_cast<uint16_t>(value);
}

bool IsValidValueEntry(ValueEntry entry, std::string_view text) {
  if (entry == ValueEntry::Duration) return ParseDuration(text).has_value();
  if (!IsValidUtf8(text)) return false;
  if (CharacterCount(text) > static_cast<std::size_t>(kMaxValueText)) return false;
  // A character the ANSI set lacks would be stored as another one.
  return AnsiToUtf8(Utf8ToAnsi(text)) == text;
}

bool ApplyValueEntry(ScriptStatement& statement, std::string_view entry) {
  if (!IsValidValueEntry(ValueEntryOf(statement.Kind()), entry)) return false;
  if (ValueEntryOf(statement.Kind()) == ValueEntry::Duration) {
    // The check above has already parsed this entry, so the optional holds a value.
    statement.SetValue(*ParseDuration(entry));
  } else {
    statement.SetText(Utf8ToAnsi(entry));
  }
  return true;
}

}  // namespace korvane
